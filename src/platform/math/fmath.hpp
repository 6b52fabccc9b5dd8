#pragma once

// The transcendental functions the simulation uses, written here rather than taken from the C library:
// the native and the browser builds link different C libraries, whose results differ in the last bit
// on many inputs, so a recorded run would not replay the same. These use only + - * /, sqrt, ldexp,
// frexp, floor and integer operations, which IEEE arithmetic rounds the same everywhere, so every build
// gets the same bits. Double results are within about one ulp of the exact value; float results are
// the double ones rounded, so they are almost always correctly rounded.
//
// Special values follow the C library: NaN in gives NaN out (always the same quiet NaN), sin(-0) is -0, asin and acos
// outside
// [-1, 1] and log of a negative number give NaN, log(0) is -inf, atan2 treats signed zeros and
// infinities as C does, hypot of an infinity is +inf even beside a NaN, pow follows C's table of
// zeros, infinities, negative bases and pow(1, y) = pow(x, 0) = 1 even for a NaN.
//
// Call them qualified (qf::sin), so overload resolution never falls back on the C library's.

namespace qf {

double sin(double x);
double cos(double x);
// sin(x) and cos(x), the same bits as each alone, sharing the range reduction.
void sincos(double x, double& sine, double& cosine);
double tan(double x);
double asin(double x);
double acos(double x);
double atan(double x);
double atan2(double y, double x);
double hypot(double x, double y);
double exp(double x);
double exp2(double x);
double log(double x);
double log2(double x);

float sin(float x);
float cos(float x);
float tan(float x);
float asin(float x);
float acos(float x);
float atan(float x);
float atan2(float y, float x);
float hypot(float x, float y);
float exp(float x);
float exp2(float x);
float log(float x);
float log2(float x);
// Float only: the double exp2 and log2 carry float's pow to well under half a float's last bit;
// a double pow that close would need a longer logarithm than anything here uses.
float pow(float x, float y);

}  // namespace qf
