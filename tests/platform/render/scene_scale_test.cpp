// A display that asks for the world at a smaller scale gets it spread over the whole screen,
// with the interface drawn over it at full size: a box lands where it does at full scale, and
// an interface rectangle keeps pixel-sharp edges at any scale.
#include "drawn_scene.hpp"

namespace qf::test {
namespace {

// A red box left of the middle on black; a blue interface square whose edges fall on whole
// pixels (a third of a pixel per unit: x 60..120, y 60..120 from the bottom-left).
constexpr const char* kScene = R"({"name": "scaled", "objects": [
  {"name": "Eye", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera", "fields": {
      "clear": "SolidColour", "background": [0, 0, 0, 1]}}]},
  {"name": "Box", "position": [-1, 1, 0], "components": [{"type": "MeshRenderer", "fields": {
      "mesh": "box", "meshParams": [2, 2, 2, 0], "materials": ["tests/platform/render/data/red.json"]}}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Square", "components": [
      {"type": "RectArea", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
          "anchoredPosition": [180, 180], "sizeDelta": [180, 180]}},
      {"type": "Image", "fields": {"colour": [0, 0, 1, 1]}}]}]}
]})";

// The shared context, with the scene scale of our choosing.
class ScaledDisplay final : public Display {
public:
    ScaledDisplay(Display& inner, float scale) : inner_(inner), scale_(scale) {}
    DisplayEvents pumpEvents(InputFeed& input) override { return inner_.pumpEvents(input); }
    void drawableSize(int& width, int& height) const override { inner_.drawableSize(width, height); }
    std::uint32_t screenFramebuffer() const override { return inner_.screenFramebuffer(); }
    void swap() override { inner_.swap(); }
    Image readPixels() const override { return inner_.readPixels(); }
    std::string_view kind() const override { return inner_.kind(); }
    float sceneScale() const override { return scale_; }

private:
    Display& inner_;
    float scale_;
};

class SceneScaleTest : public DrawnSceneTest {
protected:
    Image shotAt(float scale) {
        ScaledDisplay display(*context, scale);
        DrawnScene scene(display, kScene, "scaled.json");
        scene.frame();
        return context->readPixels();
    }
};

TEST_F(SceneScaleTest, TheWorldFillsTheScreenAtAnyScaleAndTheInterfaceStaysSharp) {
    const Image full = shotAt(1);
    for (const float scale : {0.5f, 0.3f}) {
        const Image small = shotAt(scale);
        // Away from the box's edges the two pictures agree: the box is where it was, and the
        // world reaches every corner of the screen.
        int differ = 0, red = 0;
        for (int y = 0; y < kScreenH; y += 4)
            for (int x = 0; x < kScreenW; x += 4) {
                const bool a = full.pixel(x, y).r > 0.5f, b = small.pixel(x, y).r > 0.5f;
                differ += a != b;
                red += a;
            }
        EXPECT_GT(red, 200) << "the box is in the full-scale picture";
        EXPECT_LT(differ, red / 10) << "at scale " << scale << " the box moved or the world missed part of the screen";
        // The square's edges: full blue one pixel in, no blue one pixel out.
        auto at = [&](int x, int yFromBottom) { return small.pixel(x, kScreenH - 1 - yFromBottom); };
        for (const auto& [inX, inY, outX, outY] : {std::array{60, 90, 59, 90}, std::array{119, 90, 120, 90},
                                                   std::array{90, 60, 90, 59}, std::array{90, 119, 90, 120}}) {
            EXPECT_LT(colourDistance(at(inX, inY), Color::blue()), 0.02f) << "inside the square at scale " << scale;
            EXPECT_LT(at(outX, outY).b, 0.02f) << "outside the square at scale " << scale;
        }
    }
}

}  // namespace
}  // namespace qf::test
