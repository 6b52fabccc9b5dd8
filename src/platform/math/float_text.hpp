#pragma once

// Floating-point text with one implementation for every build, so a file written by one build
// reads back, and prints, the same in another (the browser's C++ library has no floating-point
// std::to_chars / std::from_chars at all).

#include <charconv>

namespace qf {

// The shortest text that reads back as the same value, in the same form as std::to_chars without
// a format: fixed or scientific, whichever is shorter (fixed on a tie); "inf", "-inf", "nan", "-0".
// Returns {last, value_too_large} when the buffer is too small.
std::to_chars_result floatToChars(char* first, char* last, float value);
std::to_chars_result floatToChars(char* first, char* last, double value);

// Reads a decimal number as std::from_chars does in its general format: an optional '-', digits with
// an optional point and exponent, or inf, infinity, nan, nan(...); no '+', no spaces, no hex. The value
// is the nearest float (double). A number that overflows or underflows to zero leaves `value` as it
// was and gives result_out_of_range; text that is no number gives invalid_argument.
std::from_chars_result floatFromChars(const char* first, const char* last, float& value);
std::from_chars_result floatFromChars(const char* first, const char* last, double& value);

}  // namespace qf
