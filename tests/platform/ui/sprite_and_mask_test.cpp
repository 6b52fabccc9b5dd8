// Sprite references in data and code, and what an interface mask does to drawing and the
// pointer: its children are cut to its rectangle, nested masks to what they share.
#include <gtest/gtest.h>

#include "platform/ui/image.hpp"
#include "platform/ui/interface_draws.hpp"
#include "ui_fixture.hpp"

namespace qf::uitest {
namespace {

// Writes a reference through the field kind that is looked up for its type, which takes the
// address of the value. The result is the JSON text, with the quotes included.
std::string dumped(const SpriteRef& ref) {
    DataWriter out;
    fieldKindOf<SpriteRef>().dump(&ref, out);
    return out.text();
}

TEST_F(InterfaceTest, SpritesAreAssetsOrNamedPicturesInDataAndCode) {
    Canvas::setScreenSize(world, {540, 960});
    load("[" +
         canvas(
             "UI", "",
             element("Region", "", R"({"type": "Image", "fields": {"sprite": "tests/platform/ui/data/corner.json"}})") +
                 "," + element("Shape", "", R"({"type": "Image", "fields": {"sprite": "circle"}})") + "," +
                 element("Plain", "", R"({"type": "Image", "fields": {"sprite": null}})")) +
         "]");
    auto& region = *world.find("/UI/Region")->component<InterfaceImage>();
    auto& shape = *world.find("/UI/Shape")->component<InterfaceImage>();
    auto& plain = *world.find("/UI/Plain")->component<InterfaceImage>();
    // Asserted first, because the rectangle checked below belongs to the asset; the scene gives
    // only its path.
    ASSERT_NE(region.sprite.asset(), nullptr);
    EXPECT_EQ(region.sprite.texture(), "docs/hoops-flight.png");
    EXPECT_EQ(region.sprite.rect(), (Vec4{0, 0, 32, 16}));
    // A plain name gives a reference with a texture but no asset, so a null asset alone does not
    // mean that the reference is empty.
    EXPECT_EQ(shape.sprite.asset(), nullptr);
    EXPECT_EQ(shape.sprite.texture(), "circle");
    EXPECT_TRUE(plain.sprite.empty());
    // The dump adds the "asset:" prefix although the scene text gave the path without it. A named
    // picture is written back as it was read.
    EXPECT_EQ(dumped(region.sprite), "\"asset:tests/platform/ui/data/corner.json\"");
    EXPECT_EQ(dumped(shape.sprite), "\"circle\"");
    EXPECT_EQ(dumped(plain.sprite), "null");

    // Code hands a picture from one holder to another, as a page showing a group's picture does.
    plain.sprite = region.sprite.asset();
    std::vector<InterfaceDraw> draws;
    collectInterfaceDraws(world, draws);
    // The draws follow the order of the scene list: Region, Shape, Plain.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].spriteTexture, "docs/hoops-flight.png");
    EXPECT_EQ(draws[0].spriteRect, (Vec4{0, 0, 32, 16}));
    EXPECT_EQ(draws[1].spriteTexture, "circle");
    // Plain had no sprite in the data, so its draw shows that the assignment in code reached the
    // drawing list.
    EXPECT_EQ(draws[2].spriteTexture, "docs/hoops-flight.png");
    EXPECT_TRUE(plain.sprite == region.sprite);
}

TEST_F(InterfaceTest, MasksCutTheirChildrenForDrawingAndThePointer) {
    // Canvas units are pixels, origin at the screen's centre (540, 960).
    const std::string mask = R"({"type": "InterfaceMask"})";
    load("[" +
         canvas("UI", "",
                element("Button", R"("sizeDelta": [400, 200])", image + ", " + mask,
                        element("Shine", R"("sizeDelta": [100, 600])", image) + "," +
                            element("Inner", R"("anchoredPosition": [150, 0], "sizeDelta": [200, 100])",
                                    image + ", " + mask, element("Deep", R"("sizeDelta": [600, 50])", image))) +
                    "," +
                    element("Frame", R"("anchoredPosition": [0, 600], "sizeDelta": [100, 100])",
                            image + R"(, {"type": "InterfaceMask", "fields": {"showGraphic": false}})",
                            element("Picture", R"("sizeDelta": [50, 50])", image))) +
         "]");
    std::vector<InterfaceDraw> draws;
    collectInterfaceDraws(world, draws);
    std::vector<std::string> drawn;
    // Each draw is reduced to its centre's x, with "cut " in front if it is clipped. Button and
    // Frame carry masks but are not cut by them; a mask cuts only what is below it.
    for (const InterfaceDraw& d : draws)
        drawn.push_back(std::string(d.clipped ? "cut " : "") + std::to_string(int(d.centre.x)));
    // The frame's own graphic is not drawn; its picture is.
    EXPECT_EQ(drawn, (std::vector<std::string>{"540", "cut 540", "cut 690", "cut 690", "cut 540"}));
    const InterfaceDraw& deep = draws[3];
    // Inner spans (590, 910)-(790, 1010) and Button (340, 860)-(740, 1060). What they share ends
    // at Button's right edge, 740, and keeps Inner's other three sides.
    EXPECT_EQ(deep.clip.min, (Vec2{590, 910})) << "the inner mask, inside the button";
    EXPECT_EQ(deep.clip.max, (Vec2{740, 1010}));

    std::vector<Handle<SceneObject>> hits;
    // Returns the front-most object's name, or an empty string if nothing is hit. The vector is
    // shared between calls, so the ray cast must drop the hits of the call before.
    auto front = [&](Vec2 at) {
        raycastInterface(world, at, hits);
        return hits.empty() ? std::string() : hits.front()->name();
    };
    // Uncut, Deep would reach from x = 390 to 990 and cover this point in front of Shine; its clip
    // begins at 590.
    EXPECT_EQ(front({540, 960}), "Shine");
    // Shine reaches up to y = 1260 by its own size, but the button's mask ends at 1060.
    EXPECT_EQ(front({540, 1200}), "") << "the shine's part above the button is cut away";
    EXPECT_EQ(front({735, 960}), "Deep");
    // By their own sizes both Inner and Deep cover x = 760, but the button's mask cuts them at
    // 740.
    EXPECT_EQ(front({760, 960}), "") << "the deep bar beyond the button, though inside nothing else";
    EXPECT_EQ(front({540, 1560}), "Picture");
    // Picture ends at x = 565 and Frame at 590, so only Frame is under this point.
    EXPECT_EQ(front({580, 1560}), "Frame") << "a hidden mask graphic still takes the pointer";
}

}  // namespace
}  // namespace qf::uitest
