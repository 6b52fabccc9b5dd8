// Renders one small fixed scene the way the game looks and checks colours at known places.

#include <filesystem>

#include "gl_fixture.hpp"
#include "platform/math/quat.hpp"

namespace qf::test {
namespace {

constexpr Color kFog{0.98f, 0.86f, 0.90f, 1};
constexpr Color kBoxColour{1.0f, 0.35f, 0.3f, 1};
constexpr Color kHoopColour{1.0f, 0.8f, 0.15f, 1};
constexpr Color kImageColour{0.2f, 0.45f, 1.0f, 1};

class Screenshot : public GlTest {};

TEST_F(Screenshot, HeadlessContextNeedsNoDisplayServer) {
    // SDL's offscreen driver is only the fallback; on Mesa the surfaceless path must work.
    EXPECT_EQ(context->kind(), "egl-surfaceless");
}

TEST_F(Screenshot, FoggedSceneWithInterface) {
    GpuMesh box(meshes::box());
    GpuMesh ground(meshes::plane(200, 200));
    GpuMesh hoop(meshes::torus(1.0f, 0.22f));
    GpuMesh ball(meshes::sphere(0.6f));

    Environment env;
    env.fog = {true, 6.0f, 45.0f, kFog};
    const CameraView cam = lookingCamera({0, 3, -7}, {0, 1, 6});

    const Vec3 nearBox{-1.6f, 0.6f, 0.0f}, farBox{3.5f, 1.5f, 38.0f}, hoopCentre{1.5f, 2.2f, 5.0f};
    auto item = [](const GpuMesh& mesh, Vec3 pos, Vec3 scale, Color colour) {
        DrawItem d;
        d.mesh = &mesh;
        d.model = Mat4::trs(pos, Quat{}, scale);
        d.material.baseColor = colour;
        return d;
    };

    const ScreenRect panel{30, 40, 300, 44};
    const ScreenRect image{40, 48, 280, 28};
    const ScreenRect textBox{80, 560, 200, 56};
    const Particle sparks[] = {{{0.5f, 3.4f, 5}, {0.6f, 0.6f, 0.6f}, {1, 1, 0.8f, 0.9f}},
                               {{2.6f, 3.2f, 5}, {0.4f, 0.4f, 0.4f}, {1, 1, 0.8f, 0.9f}}};

    // Two frames: the second one proves nothing is left over from the first.
    for (int frame = 0; frame < 2; ++frame) {
        renderer->beginFrame(env);
        renderer->draw(item(ground, {0, 0, 0}, {1, 1, 1}, {0.55f, 0.85f, 0.6f, 1}));
        renderer->draw(item(box, nearBox, {1.2f, 1.2f, 1.2f}, kBoxColour));
        renderer->draw(item(box, farBox, {3, 3, 3}, kBoxColour));
        renderer->draw(item(hoop, hoopCentre, {1, 1, 1}, kHoopColour));
        renderer->draw(item(ball, {-1.2f, 0.6f, 7.0f}, {1, 1, 1}, {0.35f, 0.6f, 1.0f, 1}));
        renderer->drawParticles(sparks, ParticleBlend::Additive);

        renderer->drawRect(panel, Color::white(), renderer->sprite(BuiltinSprite::RoundedRect));
        renderer->drawRect(image, kImageColour, renderer->sprite(BuiltinSprite::WhiteSquare),
                           {FillMode::Horizontal, FillOrigin::Left, true, 0.5f});
        renderer->drawRect(textBox, {0.1f, 0.12f, 0.2f, 0.85f}, renderer->sprite(BuiltinSprite::RoundedRect));
        renderer->drawText("LEVEL 7", {180, 588}, 34, Color::white(), {HAlign::Center, VAlign::Middle}, true);
        const CameraView cams[] = {cam};
        renderer->endFrame(cams);
        context->swap();
    }

    const Image shot = context->readPixels();
    const auto png = std::filesystem::canonical("/proc/self/exe").parent_path() / "render_screenshot.png";
    shot.writePng(png.string());
    ASSERT_EQ(shot.width, kScreenW);
    ASSERT_EQ(shot.height, kScreenH);

    auto at = [&](Vec3 world) {
        int x = 0, y = 0;
        worldToPixel(cam, world, kScreenW, kScreenH, x, y);
        return shot.pixel(x, y);
    };
    // Interface y counts from the bottom, images from the top.
    auto ui = [&](float x, float y) { return shot.pixel(static_cast<int>(x), kScreenH - 1 - static_cast<int>(y)); };

    // Boxes: the far one is much closer to the fog colour than the near one.
    const Color nearPx = at(nearBox + Vec3{0, 0, -0.6f});
    const Color farPx = at(farBox + Vec3{0, 0, -1.5f});
    EXPECT_GT(nearPx.r, nearPx.b + 0.3f) << "near box should show its own red";
    EXPECT_LT(colourDistance(farPx, kFog), 0.5f * colourDistance(nearPx, kFog));

    // Hoop: its rim is yellow, its hole shows what is behind.
    const Color rim = at(hoopCentre + Vec3{0, 1.0f, 0});
    EXPECT_GT(rim.r, rim.b + 0.3f);
    EXPECT_GT(rim.g, rim.b + 0.2f);
    const Color hole = at(hoopCentre);
    EXPECT_GT(colourDistance(hole, rim), 0.3f);

    // Half-filled image: left half in the image colour, right half the white panel beneath.
    const Color filled = ui(image.x + image.width * 0.25f, image.y + image.height * 0.5f);
    const Color unfilled = ui(image.x + image.width * 0.75f, image.y + image.height * 0.5f);
    EXPECT_LT(colourDistance(filled, kImageColour), 0.08f);
    EXPECT_LT(colourDistance(unfilled, Color::white()), 0.08f);

    // Text: white glyph pixels on the dark panel, and the panel's corner stays dark.
    int bright = 0;
    for (int y = static_cast<int>(textBox.y); y < textBox.y + textBox.height; ++y) {
        for (int x = static_cast<int>(textBox.x); x < textBox.x + textBox.width; ++x) {
            const Color c = ui(static_cast<float>(x), static_cast<float>(y));
            if (c.r > 0.85f && c.g > 0.85f && c.b > 0.85f) ++bright;
        }
    }
    EXPECT_GT(bright, 300);
    EXPECT_LT(ui(textBox.x + 10, textBox.y + 28).r, 0.3f);

    // Sky at the top corner: the blue top of the gradient.
    const Color sky = shot.pixel(5, 5);
    EXPECT_GT(sky.b, sky.r + 0.2f);
}

}  // namespace
}  // namespace qf::test
