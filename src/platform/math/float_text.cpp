#include "platform/math/float_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>

// Both C libraries we build with (glibc and the browser's musl) print and read decimals correctly
// rounded, so the digits come from snprintf and strtod; what differs between the C++ libraries (the
// shortest-digit search, the choice of form, the syntax accepted) is decided here, once. Neither
// build changes the C locale, so the decimal point is always '.'.

namespace qf {

namespace {

template <class T>
T readBack(const char* text) {
    if constexpr (std::is_same_v<T, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

// The value's significant digits (no point) and its decimal exponent: value = d.ddd * 10^exp.
struct Decimal {
    char digits[20];
    int count = 0;
    int exp = 0;
};

// Writes d.ddde<exp> for `d` into `out` (room for 32 chars).
void scientificText(const Decimal& d, char* out) {
    char* p = out;
    *p++ = d.digits[0];
    if (d.count > 1) {
        *p++ = '.';
        std::memcpy(p, d.digits + 1, static_cast<std::size_t>(d.count - 1));
        p += d.count - 1;
    }
    std::snprintf(p, 8, "e%d", d.exp);
}

template <class T>
bool roundTrips(const Decimal& d, T value) {
    char text[32];
    scientificText(d, text);
    return readBack<T>(text) == value;
}

// One unit up or down in the last digit; false when that leaves the digit count (such a neighbour
// would have been found with one digit fewer).
bool stepLastDigit(Decimal& d, int step) {
    int i = d.count - 1;
    if (step > 0) {
        while (i >= 0 && d.digits[i] == '9') d.digits[i--] = '0';
        if (i < 0) return false;
        ++d.digits[i];
    } else {
        while (i >= 0 && d.digits[i] == '0') d.digits[i--] = '9';
        if (i < 0) return false;
        --d.digits[i];
        if (d.digits[0] == '0') return false;
    }
    return true;
}

// The fewest digits that read back as `value` (finite, positive); among those, the nearest to it.
template <class T>
Decimal shortestDigits(T value) {
    constexpr int kMaxDigits = std::numeric_limits<T>::max_digits10;
    Decimal d;
    for (int precision = 1; precision <= kMaxDigits; ++precision) {
        // The correctly rounded digits are the nearest; when they fall just outside the narrower half
        // of the rounding interval (at a power of two) the neighbour on the wider side may still fit.
        char text[40];
        std::snprintf(text, sizeof text, "%.*e", precision - 1, static_cast<double>(value));
        d.count = 0;
        const char* p = text;
        for (; *p != 'e'; ++p)
            if (*p != '.') d.digits[d.count++] = *p;
        d.exp = std::atoi(p + 1);
        if (roundTrips(d, value)) return d;
        for (int step : {1, -1}) {
            Decimal n = d;
            if (stepLastDigit(n, step) && roundTrips(n, value)) return n;
        }
    }
    return d;
}

int decimalWidth(int n) {
    int width = 1;
    while (n >= 10) {
        n /= 10;
        ++width;
    }
    return width;
}

std::to_chars_result put(char* first, char* last, const char* text, std::size_t size) {
    if (static_cast<std::size_t>(last - first) < size) return {last, std::errc::value_too_large};
    std::memcpy(first, text, size);
    return {first + size, std::errc{}};
}

template <class T>
std::to_chars_result formatShortest(char* first, char* last, T value) {
    char text[64];
    char* p = text;
    if (std::signbit(value)) *p++ = '-';
    if (std::isnan(value) || std::isinf(value)) {
        std::memcpy(p, std::isnan(value) ? "nan" : "inf", 3);
        return put(first, last, text, static_cast<std::size_t>(p + 3 - text));
    }
    if (value == 0) {
        *p = '0';
        return put(first, last, text, static_cast<std::size_t>(p + 1 - text));
    }

    const Decimal d = shortestDigits(std::fabs(value));
    const int n = d.count;
    const int e = d.exp;
    const int exponentWidth = decimalWidth(e < 0 ? -e : e);
    const int scientificSize = n + (n > 1 ? 1 : 0) + 2 + (exponentWidth < 2 ? 2 : exponentWidth);
    const int fixedSize = e >= 0 ? (n <= e + 1 ? e + 1 : n + 1) : n + 1 - e;
    if (fixedSize <= scientificSize) {
        if (e < 0) {
            *p++ = '0';
            *p++ = '.';
            for (int i = 0; i < -e - 1; ++i) *p++ = '0';
            std::memcpy(p, d.digits, static_cast<std::size_t>(n));
            p += n;
        } else if (n <= e + 1) {
            // A whole number prints all its digits, as printf would, not the shortest ones padded
            // with zeros; a whole float has at most 39 of them.
            p += std::snprintf(p, 48, "%.0f", static_cast<double>(std::fabs(value)));
        } else {
            for (int i = 0; i < n; ++i) {
                if (i == e + 1) *p++ = '.';
                *p++ = d.digits[i];
            }
        }
    } else {
        *p++ = d.digits[0];
        if (n > 1) {
            *p++ = '.';
            std::memcpy(p, d.digits + 1, static_cast<std::size_t>(n - 1));
            p += n - 1;
        }
        p += std::snprintf(p, 8, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    }
    return put(first, last, text, static_cast<std::size_t>(p - text));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when [p, last) starts with `word`, ignoring case.
bool startsWith(const char* p, const char* last, const char* word) {
    for (; *word; ++word, ++p)
        if (p == last || lower(*p) != *word) return false;
    return true;
}

template <class T>
std::from_chars_result parseDecimal(const char* first, const char* last, T& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;

    if (startsWith(p, last, "inf")) {
        p += startsWith(p, last, "infinity") ? 8 : 3;
        value = negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
        return {p, std::errc{}};
    }
    if (startsWith(p, last, "nan")) {
        p += 3;
        // An optional (n-char-sequence) belongs to the number only when it is closed.
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (isDigit(*q) || (lower(*q) >= 'a' && lower(*q) <= 'z') || *q == '_')) ++q;
            if (q != last && *q == ')') p = q + 1;
        }
        value = negative ? -std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::quiet_NaN();
        return {p, std::errc{}};
    }

    bool nonZeroDigit = false;
    int digits = 0;
    for (; p != last && isDigit(*p); ++p, ++digits) nonZeroDigit |= *p != '0';
    if (p != last && *p == '.') {
        ++p;
        for (; p != last && isDigit(*p); ++p, ++digits) nonZeroDigit |= *p != '0';
    }
    if (digits == 0) return {first, std::errc::invalid_argument};
    // An exponent counts only with at least one digit; "1e" reads as 1 followed by "e".
    if (p != last && lower(*p) == 'e') {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        if (q != last && isDigit(*q)) {
            while (q != last && isDigit(*q)) ++q;
            p = q;
        }
    }

    // strtod needs a terminated copy; numbers in our files are short, so the stack usually does.
    const std::size_t size = static_cast<std::size_t>(p - first);
    char small[64];
    std::string large;
    const char* text = small;
    if (size < sizeof small) {
        std::memcpy(small, first, size);
        small[size] = '\0';
    } else {
        large.assign(first, size);
        text = large.c_str();
    }
    const T read = readBack<T>(text);
    if (std::isinf(read) || (read == 0 && nonZeroDigit)) return {p, std::errc::result_out_of_range};
    value = read;
    return {p, std::errc{}};
}

}  // namespace

std::to_chars_result floatToChars(char* first, char* last, float value) { return formatShortest(first, last, value); }
std::to_chars_result floatToChars(char* first, char* last, double value) { return formatShortest(first, last, value); }

std::from_chars_result floatFromChars(const char* first, const char* last, float& value) {
    return parseDecimal(first, last, value);
}
std::from_chars_result floatFromChars(const char* first, const char* last, double& value) {
    return parseDecimal(first, last, value);
}

}  // namespace qf
