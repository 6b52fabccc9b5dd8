#pragma once
// The one place GL entry points come from. Everything the renderer calls is in OpenGL ES 3.0,
// so the same code builds on desktop GL core headers and on GLES3 (the browser's WebGL2).
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#if defined(QF_GLES3)
#include <GLES3/gl3.h>
#else
#include <GL/glcorearb.h>
#endif

namespace qf {

/// Throws std::runtime_error naming `where` when GL has recorded an error; a no-op in release builds.
void checkGlError(const char* where);

}  // namespace qf
