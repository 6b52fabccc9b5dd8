#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/math/color.hpp"

namespace qf {

/// An 8-bit RGBA picture stored top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  ///< width * height * 4 bytes

    /// Pixel at (x, y) with y counted from the top row; channels in 0..1. Throws outside the image.
    Color pixel(int x, int y) const;
    /// Writes the picture as a PNG file; throws std::runtime_error naming the path on failure.
    void writePng(const std::string& path) const;
};

/// Reads a single-sampled framebuffer's colour into a top-down image.
Image readFramebuffer(std::uint32_t framebuffer, int width, int height);

}  // namespace qf
