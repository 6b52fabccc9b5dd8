// A small scene loaded from data and drawn by the scene drawing: fog, meshes, a squashed
// skinned mesh, a sprite, the interface and a normals camera, checked at known pixels.
#include <filesystem>
#include <string>

#include "drawn_scene.hpp"

namespace qf::test {
namespace {

// Renders a JSON scene for two frames, reads the screen back once and compares single pixels with
// colours worked out by hand. World checks project a point through the main camera to find its
// pixel, while interface checks use fixed pixel positions. The last checks read a second render
// target, which is filled during the same frames, so they too depend on the frames having run
// first.
constexpr Color kSky{0.2f, 0.3f, 0.8f, 1};
constexpr Color kFog{1, 0, 1, 1};

// Eye at (0, 1, -10) looking along +Z; fog from 5 to 40. Everything unlit so colours are exact.
constexpr const char* kScene = R"({"name": "drawn", "objects": [
  {"name": "Eye", "tag": "MainCamera", "position": [0, 1, -10], "components": [{"type": "Camera"}]},
  {"name": "Normals camera", "position": [0, 1, -10], "components": [{"type": "Camera", "fields": {
      "depth": -1, "clear": "SolidColour", "background": [0, 0, 0, 1], "targetTexture": "normals",
      "globalTextureName": "_CameraNormalsTexture", "replacementTag": "Normals"}}]},
  {"name": "Env", "components": [{"type": "SceneRenderSettings", "fields": {
      "skybox": "tests/platform/render/data/sky.json", "fog": true, "fogStartDistance": 5,
      "fogEndDistance": 40, "fogColor": [1, 0, 1, 1]}}]},
  {"name": "Near", "position": [-1.8, 2.5, 0], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": "box", "materials": ["tests/platform/render/data/red.json"]}}]},
  {"name": "Far", "position": [-4, -3, 25], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": "box", "meshParams": [3, 3, 3, 0], "materials": ["tests/platform/render/data/blue.json"]}}]},
  {"name": "Hoop", "position": [1.5, 2.5, 0], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": "torus", "meshParams": [1, 0.3, 0, 0], "materials": ["tests/platform/render/data/green.json"]}}]},
  {"name": "Squashed", "position": [1.5, -1.5, 0], "components": [{"type": "SkinnedMesh", "fields": {
      "mesh": "box", "meshParams": [2, 2, 2, 0], "blendShapeWeight": 100,
      "materials": ["tests/platform/render/data/orange.json"]}}]},
  {"name": "Dot", "position": [-1.8, -1, 0], "components": [{"type": "SpriteRenderer", "fields": {
      "sprite": "circle", "size": [1.5, 1.5], "color": [1, 1, 0, 1]}}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "components": [
      {"type": "RectArea", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [60, 60], "sizeDelta": [600, 120]}},
      {"type": "Image", "fields": {"colour": [1, 1, 0, 1], "fillMethod": "Horizontal", "fillAmount": 0.5}}]},
    {"name": "Title", "components": [
      {"type": "RectArea", "fields": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
          "anchoredPosition": [0, -60], "sizeDelta": [900, 300]}},
      {"type": "Text", "fields": {"text": "HI", "fontSize": 200, "colour": [1, 1, 1, 1]}}]}
  ]}
]})";

// Goes linearly from a at t = 0 to b at t = 1 without clamping, so callers keep t within that
// range. Alpha is fixed at 1. Red mixed with the fog at 4.5 / 35 gives about (1, 0, 0.13).
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

using SceneDrawingTest = DrawnSceneTest;

TEST_F(SceneDrawingTest, DrawsALoadedSceneWithFogInterfaceAndNormals) {
    DrawnScene scene(*context, kScene, "drawn.json");
    World& world = scene.world;
    const Vec2 screen{static_cast<float>(kScreenW), static_cast<float>(kScreenH)};
    // The picture read below shows the second frame, so state wrongly carried over from the first
    // would show up in the checks.
    for (int i = 0; i < 2; ++i) {
        scene.frame();
        context->swap();
    }
    const Image shot = context->readPixels();
    // Written before any colour check, so a failed probe still leaves a picture to look at; the
    // probe messages print this path.
    const auto out = std::filesystem::temp_directory_path() / "qf_scene_drawing.png";
    shot.writePng(out.string());

    const Camera* eye = Camera::main(world);
    ASSERT_NE(eye, nullptr);
    // Screen points count y from the bottom and image rows from the top, hence the flip: y = 0
    // becomes row kScreenH - 1.
    auto at = [&](Vec3 point) {
        const Vec3 s = eye->worldToScreenPoint(point, screen);
        return shot.pixel(static_cast<int>(s.x), kScreenH - 1 - static_cast<int>(s.y));
    };
    // Expected fog uses depth along Z only. The near point is really about 9.78 from the eye, not
    // 9.5, which shifts the mix by less than 0.01, well inside the tolerance. The point at y =
    // -0.4 lies above the unsquashed top of -0.5, but the sight line through it falls 1.4 over 8.7
    // and would meet that top near z = -0.68, so an unsquashed box would hide the sky there.
    struct Probe {
        const char* what;
        Vec3 world;
        Color expected;
    } const probes[] = {
        // Linear fog by distance from the eye: 9.5 of 5..40 and 33.5 of 5..40.
        {"near box, lightly fogged", {-1.8f, 2.5f, -0.5f}, mix(Color::red(), kFog, 4.5f / 35)},
        {"far box, mostly fog", {-4, -3, 23.5f}, mix(Color::blue(), kFog, 28.5f / 35)},
        {"hoop rim", {2.5f, 2.5f, -0.3f}, mix(Color::green(), kFog, 4.7f / 35)},
        {"sky through the hoop", {1.5f, 2.5f, 0}, kSky},
        {"squashed box", {1.5f, -1.5f, -1.3f}, mix({1, 0.5f, 0, 1}, kFog, 3.7f / 35)},
        {"sky where the box was before squashing", {1.5f, -0.4f, -1.3f}, kSky},
        {"sprite", {-1.8f, -1, 0}, mix(Color::yellow(), kFog, 5.0f / 35)},
    };
    for (const Probe& p : probes) EXPECT_LT(colourDistance(at(p.world), p.expected), 0.06f) << p.what << " in " << out;

    // The interface: 1/3 pixel per unit, the bar covers x 20..220, y 20..60 from the bottom.
    EXPECT_LT(colourDistance(shot.pixel(70, kScreenH - 1 - 40), Color::yellow()), 0.02f) << "filled half";
    EXPECT_LT(colourDistance(shot.pixel(170, kScreenH - 1 - 40), kSky), 0.02f) << "unfilled half";
    // The title's rectangle in pixels: 900 x 300 units become 300 x 100, starting 20 rows below
    // the top. Rows already count from the top, so no flip is needed.
    int white = 0;
    for (int y = 20; y < 120; ++y)
        for (int x = 30; x < 330; ++x) white += colourDistance(shot.pixel(x, y), Color::white()) < 0.1f;
    EXPECT_GT(white, 500) << "the title text";

    // The normals camera drew into its published target, not the screen.
    RenderTarget* normals = scene.drawing.globalTexture("_CameraNormalsTexture");
    ASSERT_NE(normals, nullptr);
    // The global name and the target name must lead to the same object, not to a copy.
    EXPECT_EQ(normals, scene.drawing.target("normals"));
    const Image n = normals->readPixels();
    const Vec3 face = eye->worldToScreenPoint({-1.8f, 2.5f, -0.5f}, screen);
    // The main camera's projection can be reused because both cameras share one pose and the
    // target is read at screen coordinates. The face points along -Z, and 0.5 + 0.5 * n turns (0,
    // 0, -1) into (0.5, 0.5, 0).
    EXPECT_LT(
        colourDistance(n.pixel(static_cast<int>(face.x), kScreenH - 1 - static_cast<int>(face.y)), {0.5f, 0.5f, 0, 1}),
        0.05f)
        << "the near box's face towards the camera";
    EXPECT_LT(colourDistance(n.pixel(5, 5), Color::black()), 0.02f) << "the normals camera's own clear";
}

}  // namespace
}  // namespace qf::test
