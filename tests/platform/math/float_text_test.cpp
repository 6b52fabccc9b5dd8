#include "platform/math/float_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>

namespace qf {
namespace {

template <class T>
std::string ours(T v) {
    char buf[64];
    auto [end, ec] = floatToChars(buf, buf + sizeof buf, v);
    EXPECT_EQ(ec, std::errc{});
    return std::string(buf, end);
}

// The native C++ library is the reference: files and dumps written before must not change.
template <class T>
std::string reference(T v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, end);
}

// Values where the form or the digit search is easy to get wrong.
template <class T>
std::vector<T> edgeValues() {
    using L = std::numeric_limits<T>;
    std::vector<T> v = {T(0),           -T(0),           T(1),           T(-1),         T(0.1),         T(0.5),
                        T(1.5),         T(100),          T(1e5),         T(1e6),        T(123456),      T(1234567),
                        T(1e10),        T(3e10),         T(1.2345678e9), T(1e-4),       T(1e-5),        T(0.001234),
                        T(16777216),    T(16777217),     T(1) / T(3),    T(2) / T(3),   L::max(),       L::lowest(),
                        L::min(),       L::denorm_min(), L::epsilon(),   L::infinity(), -L::infinity(), L::quiet_NaN(),
                        -L::quiet_NaN()};
    // Powers of two, where the rounding interval is narrower below than above.
    for (int e = L::min_exponent - L::digits; e < L::max_exponent; e += 3) v.push_back(std::ldexp(T(1), e));
    return v;
}

template <class T, class Bits>
void expectSameTextAsReference(int randomCount) {
    for (T v : edgeValues<T>()) EXPECT_EQ(ours(v), reference(v)) << reference(v);
    std::mt19937_64 random(7);
    int mismatches = 0;
    for (int i = 0; i < randomCount && mismatches < 10; ++i) {
        const T v = std::bit_cast<T>(static_cast<Bits>(random()));
        if (ours(v) != reference(v)) {
            ++mismatches;
            ADD_FAILURE() << "formatted " << ours(v) << ", expected " << reference(v);
        }
    }
}

TEST(FloatText, FormatsLikeTheNativeLibrary) {
    expectSameTextAsReference<float, std::uint32_t>(300000);
    expectSameTextAsReference<double, std::uint64_t>(60000);
}

TEST(FloatText, ShortestTextReadsBackExactly) {
    std::mt19937 random(3);
    for (int i = 0; i < 20000; ++i) {
        const float v = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isfinite(v)) continue;
        const std::string text = ours(v);
        float back = 0;
        auto [end, ec] = floatFromChars(text.data(), text.data() + text.size(), back);
        ASSERT_EQ(ec, std::errc{}) << text;
        EXPECT_EQ(end, text.data() + text.size());
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(v)) << text;
    }
}

TEST(FloatText, TooSmallBufferIsReported) {
    char buf[4];
    auto [end, ec] = floatToChars(buf, buf + sizeof buf, 0.123f);
    EXPECT_EQ(ec, std::errc::value_too_large);
    EXPECT_EQ(end, buf + sizeof buf);
}

// Parsing: what is consumed, the error and the value, the same as the native library says.
TEST(FloatText, ParsesLikeTheNativeLibrary) {
    const char* cases[] = {
        // plain numbers and forms
        "0",
        "-0",
        "12",
        "1.5",
        ".5",
        "5.",
        "1E5",
        "1.5e-3",
        "0.1",
        "3.4028235e38",
        "16777217",
        // an exponent without digits is not part of the number; trailing text is left
        "1e",
        "1e+",
        "1.5e3x",
        "2.5 rest",
        "0x10",
        // no number at all
        "",
        "-",
        "+1",
        " 1",
        ".",
        "-.e1",
        "e5",
        // special values
        "inf",
        "-INFINITY",
        "infin",
        "nan",
        "NaN(abc_1)",
        "nan(",
        "nan(a b)",
        // out of range: overflow, underflow to zero; subnormals are fine
        "1e40",
        "3.4028236e38",
        "1e-50",
        "1e-40",
        "1e400",
        "1e-400",
        "4e-324",
        "0e-999",
        // a long mantissa, decided by its last digit
        "1.00000005960464477539062500000000000000000000000000000000000000000000000001",
    };
    for (std::string_view text : cases) {
        SCOPED_TRACE(std::string(text));
        float a = -7, b = -7;
        double c = -7, d = -7;
        const auto ra = floatFromChars(text.data(), text.data() + text.size(), a);
        const auto rb = std::from_chars(text.data(), text.data() + text.size(), b);
        const auto rc = floatFromChars(text.data(), text.data() + text.size(), c);
        const auto rd = std::from_chars(text.data(), text.data() + text.size(), d);
        EXPECT_EQ(ra.ec, rb.ec);
        EXPECT_EQ(ra.ptr - text.data(), rb.ptr - text.data());
        EXPECT_EQ(std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b));
        EXPECT_EQ(rc.ec, rd.ec);
        EXPECT_EQ(rc.ptr - text.data(), rd.ptr - text.data());
        EXPECT_EQ(std::bit_cast<std::uint64_t>(c), std::bit_cast<std::uint64_t>(d));
    }
}

}  // namespace
}  // namespace qf
