/*
 * Collects pending GL errors into one exception, listing their codes in hex; compiled with NDEBUG
 * it does nothing.
 */
#include "platform/render/gl.hpp"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace qf {

void checkGlError(const char* where) {
#ifndef NDEBUG
    GLenum err = glGetError();
    if (err == GL_NO_ERROR) return;
    std::string codes;
    // Each glGetError call clears what it returns, so looping empties the record.
    while (err != GL_NO_ERROR) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " 0x%04X", err);
        codes += buf;
        err = glGetError();
    }
    throw std::runtime_error(std::string("GL error after ") + where + ":" + codes);
#else
    (void)where;
#endif
}

}  // namespace qf
