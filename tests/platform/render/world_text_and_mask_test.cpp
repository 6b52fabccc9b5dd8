// Texts placed in the world, sprite assets and interface masks, drawn from scene data and
// checked at pixels: a world text is hidden by a nearer box and shows in front of a farther
// one; a sprite renderer draws a sprite asset's shape; a child image shows only inside its
// masked parent, and a mask's hidden graphic leaves its children.
#include <filesystem>
#include <functional>

#include "drawn_scene.hpp"

namespace qf::test {
namespace {

// Eye at (0, 0, -10) looking along +Z on black; every colour unlit, so exact.
constexpr const char* kScene = R"({"name": "labels", "objects": [
  {"name": "Eye", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "fields": {
      "clear": "SolidColour", "background": [0, 0, 0, 1]}}]},
  {"name": "Hider", "position": [-1.5, 2, -2], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": "box", "meshParams": [2.5, 2, 0.2, 0], "materials": ["tests/platform/render/data/red.json"]}}]},
  {"name": "Hidden", "position": [-1.5, 2, 0], "components": [{"type": "WorldText", "fields": {
      "text": "WW", "fontSize": 1.5, "bold": true}}]},
  {"name": "Wall", "position": [1.5, 2, 2], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": "box", "meshParams": [2.5, 2, 0.2, 0], "materials": ["tests/platform/render/data/red.json"]}}]},
  {"name": "Shown", "position": [1.5, 2, 0], "components": [{"type": "WorldText", "fields": {
      "text": "WW", "fontSize": 1.5, "bold": true}}]},
  {"name": "Disc", "position": [-2.5, -1, 0], "components": [{"type": "SpriteRenderer", "fields": {
      "sprite": "tests/platform/ui/data/disc.json", "size": [2, 2], "color": [0, 1, 1, 1]}}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Button", "components": [
      {"type": "RectArea", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
          "anchoredPosition": [0, 150], "sizeDelta": [600, 300]}},
      {"type": "Image", "fields": {"colour": [0, 0, 1, 1]}},
      {"type": "InterfaceMask"}],
     "children": [
      {"name": "Shine", "components": [
        {"type": "RectArea", "fields": {"anchoredPosition": [0, 0], "sizeDelta": [150, 900]}},
        {"type": "Image", "fields": {"colour": [1, 1, 0, 1]}}]}]},
    {"name": "Frame", "components": [
      {"type": "RectArea", "fields": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
          "anchoredPosition": [60, -60], "sizeDelta": [300, 300]}},
      {"type": "Image", "fields": {"colour": [0, 0, 1, 1]}},
      {"type": "InterfaceMask", "fields": {"showGraphic": false}}],
     "children": [
      {"name": "Picture", "components": [
        {"type": "RectArea", "fields": {"anchoredPosition": [150, 0], "sizeDelta": [300, 150]}},
        {"type": "Image", "fields": {"colour": [0, 1, 0, 1]}}]}]}
  ]}
]})";

using WorldTextAndMaskTest = DrawnSceneTest;

TEST_F(WorldTextAndMaskTest, TextsStandInTheWorldAndMasksClipTheirChildren) {
    DrawnScene scene(*context, kScene, "labels.json");
    World& world = scene.world;
    const Vec2 screen{static_cast<float>(kScreenW), static_cast<float>(kScreenH)};
    scene.frame();
    const Image shot = context->readPixels();
    const auto out = std::filesystem::temp_directory_path() / "qf_world_text_and_mask.png";
    shot.writePng(out.string());

    const Camera* eye = Camera::main(world);
    ASSERT_NE(eye, nullptr);
    // Pixels near a world point that pass a test, in a square of 2r + 1.
    auto countNear = [&](Vec3 point, int r, const std::function<bool(Color)>& test) {
        const Vec3 s = eye->worldToScreenPoint(point, screen);
        int n = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
                n += test(shot.pixel(static_cast<int>(s.x) + dx, kScreenH - 1 - static_cast<int>(s.y) + dy));
        return n;
    };
    auto whitish = [](Color c) { return colourDistance(c, Color::white()) < 0.3f; };
    EXPECT_EQ(countNear({-1.5f, 2, 0}, 25, whitish), 0) << "the text behind the nearer box, in " << out;
    EXPECT_GT(countNear({1.5f, 2, 0}, 25, whitish), 100) << "the text before the farther wall, in " << out;
    // A sprite asset naming a built-in shape: the disc's middle is drawn, its corner is not.
    auto cyan = [](Color c) { return colourDistance(c, {0, 1, 1, 1}) < 0.1f; };
    EXPECT_EQ(countNear({-2.5f, -1, 0}, 3, cyan), 49) << "the disc's middle, in " << out;
    EXPECT_EQ(countNear({-1.55f, -1.95f, 0}, 1, cyan), 0) << "the disc's corner, in " << out;

    // Interface: a third of a pixel per unit. The button spans x 80..280, y 50..150 from the
    // bottom; its shine (x 155..205, 300 px tall) shows inside it only.
    auto px = [&](int x, int yFromBottom) { return shot.pixel(x, kScreenH - 1 - yFromBottom); };
    struct Probe {
        const char* what;
        int x, y;
        Color expected;
    } const probes[] = {
        {"shine inside the button", 180, 100, Color::yellow()},
        {"button beside the shine", 100, 100, Color::blue()},
        {"shine cut off above the button", 180, 170, Color::black()},
        {"shine cut off below the button", 180, 30, Color::black()},
        // The frame (x 20..120 from the left, 20..120 from the top) hides its own graphic and
        // cuts its picture (x 70..170, 25 px either side of the frame's middle) at its right edge.
        {"picture inside the frame", 100, kScreenH - 70, Color::green()},
        {"picture beyond the frame", 140, kScreenH - 70, Color::black()},
        {"the frame's hidden graphic", 40, kScreenH - 40, Color::black()},
    };
    for (const Probe& p : probes) EXPECT_LT(colourDistance(px(p.x, p.y), p.expected), 0.05f) << p.what << " in " << out;
}

}  // namespace
}  // namespace qf::test
