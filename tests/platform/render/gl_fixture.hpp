#pragma once

// One offscreen GL context and renderer shared by every GL test of this binary: making a context
// and baking the fonts is the slow part, and GL allows one current context per thread anyway.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/backend/backend.hpp"
#include "platform/math/mat4.hpp"
#include "platform/render/gl.hpp"
#include "platform/render/renderer.hpp"

namespace qf::test {

inline constexpr int kScreenW = 360;
inline constexpr int kScreenH = 640;

struct SharedGl {
    std::unique_ptr<Backend> platform;
    std::unique_ptr<Display> context;
    std::unique_ptr<Renderer> renderer;
    std::string failure;
};

inline SharedGl& sharedGl() {
    // Kept alive to the end of the process on purpose: Mesa's llvmpipe loses a few bytes when a
    // display that has drawn is terminated, which the leak checker would blame on every GL test.
    static SharedGl& gl = *[] {
        auto* heap = new SharedGl;
        SharedGl& s = *heap;
        if (!std::getenv("MESA_SHADER_CACHE_DIR")) {
            const auto dir = std::filesystem::temp_directory_path() / "qf-render-test-mesa-cache";
            std::filesystem::create_directories(dir);
            setenv("MESA_SHADER_CACHE_DIR", dir.c_str(), 1);
        }
        DisplayDesc desc;
        desc.offscreen = true;
        desc.width = kScreenW;
        desc.height = kScreenH;
        s.platform = makePlatformBackend();
        s.context = s.platform->openDisplay(desc, s.failure);
        if (!s.context) return heap;
        // Past this point a failure is a real fault, not a missing GL, so let it throw.
        s.renderer = std::make_unique<Renderer>(*s.context);
        return heap;
    }();
    return gl;
}

class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        SharedGl& gl = sharedGl();
        if (!gl.context) GTEST_SKIP() << "no GL context: " << gl.failure;
        context = gl.context.get();
        renderer = gl.renderer.get();
    }
    Display* context = nullptr;
    Renderer* renderer = nullptr;
};

/// Screen pixel (x from the left, y from the top) where a world point lands for a camera.
inline void worldToPixel(const CameraView& cam, Vec3 world, int width, int height, int& x, int& y) {
    const Vec3 ndc = (cam.proj * cam.view).transformPoint(world);
    x = static_cast<int>(std::lround((ndc.x * 0.5f + 0.5f) * width));
    y = height - 1 - static_cast<int>(std::lround((ndc.y * 0.5f + 0.5f) * height));
}

inline float colourDistance(Color a, Color b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

/// A camera at `eye` looking at `target`, filling the test screen.
inline CameraView lookingCamera(Vec3 eye, Vec3 target, float fov = 50.0f) {
    CameraView cam;
    cam.view = Mat4::lookAt(eye, target);
    cam.proj = Mat4::perspective(fov, static_cast<float>(kScreenW) / kScreenH, 0.3f, 500.0f);
    return cam;
}

}  // namespace qf::test
