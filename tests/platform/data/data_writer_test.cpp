// The writer's text mode, which the inspector uses every frame, must give the same text as a
// built value dumped compactly.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/scene/data_value.hpp"

namespace qf {
namespace {

// Runs write twice, once building a value and once straight into text, so it must make the same
// calls each time. The direct writer builds no tree, hence its null root.
void expectSameText(const std::function<void(DataWriter&)>& write) {
    DataWriter built;
    write(built);
    std::string text, scratch;
    DataWriter direct(text, scratch);
    write(direct);
    EXPECT_EQ(text, built.text());
    EXPECT_EQ(direct.root(), nullptr);
}

TEST(DataWriterText, NumbersMatchTheBuiltValue) {
    // Covers both zeros, a float widened to double, sizes around the switch to exponent form, the
    // smallest and largest doubles, and infinity and NaN, for which JSON has no number.
    const double numbers[] = {0.0,
                              -0.0,
                              1,
                              -2,
                              2.5,
                              0.1f,
                              1.0 / 3,
                              100,
                              12345.5,
                              1e15,
                              1e16,
                              123456789012345678.0,
                              0.001,
                              0.0001,
                              0.00001,
                              1.5e-7,
                              1e20,
                              -3.25e-300,
                              5e-324,
                              1.7976931348623157e308,
                              std::numeric_limits<double>::infinity(),
                              std::nan("")};
    for (double v : numbers) {
        SCOPED_TRACE(v);
        expectSameText([&](DataWriter& w) { w.value(v); });
    }
    // The lowest int64_t has no positive counterpart, so a writer that simply negates it would
    // overflow.
    for (int64_t v : {int64_t{0}, int64_t{-7}, std::numeric_limits<int64_t>::min()})
        expectSameText([&](DataWriter& w) { w.value(v); });
}

TEST(DataWriterText, TextsAreEscapedAndBrokenUtf8Replaced) {
    // The broken ones are a byte that never occurs in UTF-8, a three-byte character cut after two,
    // a two-byte form of a one-byte character, and an encoded surrogate.
    const std::string texts[] = {
        "",         "plain",        "say \"hi\"\\", "tab\tline\nret\r\b\f", std::string("\x01\x1f\x7f", 3),
        "é ü 漢 😀", "bad \xff end", "cut \xe6\xbc", "overlong \xc0\xaf",    "surrogate \xed\xa0\x80"};
    for (const std::string& t : texts) {
        SCOPED_TRACE(t);
        expectSameText([&](DataWriter& w) { w.value(std::string_view(t)); });
    }
}

TEST(DataWriterText, ContainersNestWithTheirSeparators) {
    // Puts empty containers first, between and last among their neighbours, where a comma is
    // easily lost or doubled, and uses a key that itself needs escaping.
    expectSameText([](DataWriter& w) {
        w.beginObject();
        w.key("list");
        w.beginArray();
        w.value(1.5f);
        w.beginArray();
        w.endArray();
        w.beginObject();
        w.endObject();
        w.null();
        w.value(true);
        w.endArray();
        w.key("k\"ey");
        w.value("v");
        w.key("empty");
        w.beginArray();
        w.endArray();
        w.endObject();
    });
}

}  // namespace
}  // namespace qf
