#pragma once

// GLSL sources shared by desktop GL 3.3 and GLSL ES 3.00: compileProgram() puts the right
// #version line in front, so the bodies stay inside the common subset.

#include <cstdint>

namespace qf::shaders {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kFlatVertex;
extern const char* const kFlatFragment;

/// Compiles and links a program; throws std::runtime_error with `name` and the GL log on failure.
std::uint32_t compileProgram(const char* name, const char* vertex, const char* fragment);
// The same with lines such as "#define UNLIT\n" after the version line.
std::uint32_t compileProgramWith(const char* name, const char* vertex, const char* fragment, const char* defines);
/// The same with the version line given ("#version 300 es\n"), to check sources for the
/// browser's GLSL ES on a desktop context.
std::uint32_t compileProgram(const char* name, const char* vertex, const char* fragment, const char* version);

}  // namespace qf::shaders
