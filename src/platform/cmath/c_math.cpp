// The C library's float functions that Bullet calls, answered by platform/math/fmath, so physics
// rounds the same in every build: the native build's shared Bullet and the browser build's static
// one both bind these names to the executable's definitions before the C library's.
//
// Linked as an object into every executable that uses physics (see src/CMakeLists.txt); an archive
// member would only be pulled in for the executable's own calls. Bullet's binaries call sinf,
// cosf, sincosf, asinf, acosf, atan2f and powf (fmodf and sqrtf are exact everywhere); tanf, expf
// and logf are answered too, so a call the compiler forms from other code rounds the same.
//
// No <cmath> here: its declarations of these names carry the C library's attributes.
#include "platform/math/fmath.hpp"

extern "C" {

float sinf(float x) { return qf::sin(x); }
float cosf(float x) { return qf::cos(x); }
void sincosf(float x, float* s, float* c) {
    *s = qf::sin(x);
    *c = qf::cos(x);
}
float tanf(float x) { return qf::tan(x); }
float asinf(float x) { return qf::asin(x); }
float acosf(float x) { return qf::acos(x); }
float atan2f(float y, float x) { return qf::atan2(y, x); }
float powf(float x, float y) { return qf::pow(x, y); }
float expf(float x) { return qf::exp(x); }
float logf(float x) { return qf::log(x); }

}  // extern "C"
