/*
 * Copies a GL framebuffer into memory as a top-down RGBA picture, which can then be sampled or
 * saved as PNG. readFramebuffer does the flip, so pixel and writePng both take row 0 as the top.
 */
#include "platform/render/image.hpp"

#include "platform/render/gl.hpp"

#include <cstring>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace qf {

Color Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        throw std::out_of_range("Image::pixel: (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside " +
                                std::to_string(width) + "x" + std::to_string(height));
    }
    // Widening y first keeps the product out of int range limits. In a picture 10 wide, (3, 2)
    // starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return Color{p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::writePng(const std::string& path) const {
    if (width <= 0 || height <= 0) throw std::runtime_error(path + ": cannot write an empty image");
    if (stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
        throw std::runtime_error(path + ": could not write PNG file");
    }
}

Image readFramebuffer(std::uint32_t framebuffer, int width, int height) {
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));

    // GL returns the bottom row first.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> tmp(row);
    // Rows trade places from the outside in: with height 5, 0 swaps with 4 and 1 with 3, while the
    // middle row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = &img.rgba[y * row];
        std::uint8_t* b = &img.rgba[(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return img;
}

}  // namespace qf
