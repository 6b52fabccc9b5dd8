// Canvas scaling, anchors and pivots, screen conversions and the drawing list.
#include <cmath>

#include "platform/math/fmath.hpp"
#include "platform/math/mat4.hpp"
#include "platform/ui/interface_draws.hpp"
#include "platform/ui/text.hpp"
#include "ui_fixture.hpp"

namespace qf::uitest {
namespace {

// Each axis is checked by itself, so a failure shows whether x or y is off, and EXPECT lets the
// other axis still report. The default tolerance suits plain canvas arithmetic; points that pass
// through a camera projection are given a wider one by the caller.
void expectNear(Vec2 actual, Vec2 expected, const char* what, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

// The expected values rest on a 1080 x 1920 reference. Each axis has its own ratio, and match
// blends their base-2 logarithms from width (0) to height (1). On 2160 x 960 the ratios are 2 and
// 0.5, logarithms 1 and -1, so match 0.25 gives 0.75 - 0.25 = 0.5 and a factor of exp2(0.5), where
// a plain average of the ratios would give 1.625.
TEST_F(InterfaceTest, ScaleFactorFollowsTheMatchedAxis) {
    struct Case {
        Vec2 screen;
        float match;
        float expected;
    } const cases[] = {
        {{1080, 1920}, 0, 1},
        {{540, 960}, 0, 0.5f},
        {{1080, 960}, 0, 1},     // width decides
        {{1080, 960}, 1, 0.5f},  // height decides
        // Twice as wide, half as tall: the logarithmic half-way blend is exactly 1.
        {{2160, 960}, 0.5f, 1},
        {{2160, 960}, 0.25f, qf::exp2(0.5f)},
    };
    // One canvas serves all the rows, so a factor kept from an earlier screen or match would fail
    // the next row.
    SceneObject& o = world.createObject("C");
    Canvas& c = world.addComponent<Canvas>(o);
    for (const Case& k : cases) {
        Canvas::setScreenSize(world, k.screen);
        c.matchWidthOrHeight = k.match;
        EXPECT_NEAR(c.scaleFactor(), k.expected, 1e-5f) << k.screen.x << "x" << k.screen.y << " match " << k.match;
    }
}

// A pass that holds sizes reads each once; a size changed after it is seen at once.
TEST_F(InterfaceTest, HeldSizesLastOnlyAsLongAsTheirPass) {
    // Band is 1080 - 40 = 1040 units wide and 1920 * 0.5 = 960 high. Inner states no sizeDelta,
    // and the expected sizes count on it being 100 x 100 then: 1040 * 0.5 + 100 = 620 wide and 960
    // + 100 = 1060 high.
    load("[" + canvas("UI", "", element("Band", R"("anchorMin": [0, 0], "anchorMax": [1, 0.5], "sizeDelta": [-40, 0])",
                                                  "", element("Inner", R"("anchorMin": [0, 0], "anchorMax": [0.5, 1])"))) +
         "]");
    RectArea& band = *world.find("/UI/Band")->component<RectArea>();
    RectArea& inner = *world.find("/UI/Band/Inner")->component<RectArea>();
    Vec2 held;
    {
        // The pass lasts as long as this object, so the braces matter: they end it before the band
        // is resized below.
        const RectArea::SizesHeld pass(world);
        held = inner.size();
        // The second read inside the pass must match the first exactly, hence no tolerance.
        EXPECT_TRUE(inner.size() == held);
    }
    expectNear(held, {(1080 - 40) * 0.5f + 100, 960 + 100}, "inner, held");
    // Only the parent changes here. Inner's own fields stay as they were, so its new width, 1000 *
    // 0.5 + 100 = 600, can come only from reading the band again.
    band.setSizeDelta({-80, 0});
    expectNear(inner.size(), {(1080 - 80) * 0.5f + 100, 960 + 100}, "inner after the band shrank");
    {
        // A size left over from the first pass would show up here as 620 instead of 600.
        const RectArea::SizesHeld pass(world);
        expectNear(inner.size(), {(1080 - 80) * 0.5f + 100, 960 + 100}, "a new pass reads it afresh");
    }
}

TEST_F(InterfaceTest, AnchorsAndPivotsPlaceRectanglesOnTwoScreens) {
    load("[" +
         canvas("UI", "",
                // Pinned to the top-right corner by its own top-right corner.
                element("Corner", R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                     "anchoredPosition": [-10, -20], "sizeDelta": [200, 100])") +
                    "," +
                    // Stretched over the bottom half, 20 units in from each side.
                    element("Band", R"("anchorMin": [0, 0], "anchorMax": [1, 0.5], "pivot": [0.5, 0],
                                       "anchoredPosition": [0, 10], "sizeDelta": [-40, 0])",
                            "",
                            // Bottom-left corner at the band's centre.
                            element("Inner", R"("pivot": [0, 0], "sizeDelta": [100, 100])"))) +
         "]");
    // The first row, worked in units: Corner's pivot sits at (1080 - 10, 1920 - 20) = (1070,
    // 1900), so it spans (870, 1800) to (1070, 1900), halved on screen. Band's pivot is at (540,
    // 10) and its size 1040 x 960, giving (20, 10) to (1060, 970). Inner starts at the band's
    // centre, (540, 490), which is (270, 245) on screen.
    struct Case {
        Vec2 screen;
        Vec2 cornerMin, cornerMax, bandMin, bandMax, innerMin;
    } const cases[] = {
        // Scale 0.5: the canvas is 1080 x 1920 units on a 540 x 960 screen.
        {{540, 960}, {435, 900}, {535, 950}, {10, 5}, {530, 485}, {270, 245}},
        // Scale 1 by width: the canvas is 1080 x 960 units, so the band is shorter.
        {{1080, 960}, {870, 840}, {1070, 940}, {20, 10}, {1060, 490}, {540, 250}},
    };
    for (const Case& k : cases) {
        // The scene is loaded once and only the screen changes, so the rectangles must be laid out
        // anew for the second row.
        Canvas::setScreenSize(world, k.screen);
        // Corners run round the rectangle from the bottom-left: index 1 is the bottom-right and
        // index 2 the top-right, so 0 and 2 are enough to fix an unrotated one.
        const auto corner = rect("/UI/Corner").screenCorners();
        const auto band = rect("/UI/Band").screenCorners();
        const auto inner = rect("/UI/Band/Inner").screenCorners();
        expectNear(corner[0], k.cornerMin, "corner bottom-left");
        expectNear(corner[2], k.cornerMax, "corner top-right");
        expectNear(band[0], k.bandMin, "band bottom-left");
        expectNear(band[2], k.bandMax, "band top-right");
        expectNear(inner[0], k.innerMin, "inner bottom-left");
    }
    // The screen is still the last row's, 1080 x 960, where the band spans (20, 10) to (1060,
    // 490). The second point misses only by its x.
    EXPECT_TRUE(rect("/UI/Band").contains({300, 100}));
    EXPECT_FALSE(rect("/UI/Band").contains({5, 100}));
}

TEST_F(InterfaceTest, TransformAndRectangleStayInStep) {
    load("[" + canvas("UI", "", element("A", R"("anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [100, 100])")) +
         "]");
    RectArea& a = rect("/UI/A");
    // Moving the transform moves the anchored position; a resize keeps it.
    a.object().setLocalPosition(a.object().localPosition() + Vec3{30, 40, 0});
    // The resize comes before the anchored position is read, so a move made through the transform
    // has to survive the new layout and not be overwritten by it.
    Canvas::setScreenSize(world, {540, 960});
    expectNear(a.anchoredPosition(), {30, 40}, "after a transform move");
    // The pivot is still in the middle here, so the centre lies on the anchored position: (30, 40)
    // units at scale 0.5.
    expectNear(a.screenCentre(), {15, 20}, "after the resize");
    // Changing the pivot keeps the pivot at the anchored position.
    a.setPivot({0, 0});
    // The rectangle shifts instead of the pivot: in units it goes from (-20, -10)-(80, 90) to (30,
    // 40)-(130, 140).
    expectNear(a.anchoredPosition(), {30, 40}, "after the pivot change");
    expectNear(a.screenCorners()[0], {15, 20}, "pivot at the anchored position");
    // Local scale and rotation of the object apply: a quarter turn about the pivot.
    a.object().setLocalEuler({0, 0, 90});
    a.object().setLocalScale({2, 1, 1});
    const auto corners = a.screenCorners();
    // The bottom-right corner is (100, 0) from the pivot. Scaling makes it (200, 0), the quarter
    // turn (0, 200), and the canvas scale 0.5 brings it to 100 pixels straight above the pivot.
    expectNear(corners[1], {15, 20 + 100}, "bottom-right turned up and stretched");
    // Turned, the rectangle covers x from -35 to 15 and y from 20 to 120. The first point lies
    // only in the turned shape, the second only in the unturned one.
    EXPECT_TRUE(a.contains({10, 100}));
    EXPECT_FALSE(a.contains({40, 30}));
}

TEST_F(InterfaceTest, CameraCanvasFillsTheViewAndConversionsRoundTrip) {
    Canvas::setScreenSize(world, {540, 960});
    // The projector is set without naming a world, so it outlasts this test's world; the fixture's
    // SetUp clears it for the next test. The view is applied first, then the perspective, and an
    // object not called Cam gets no matrix.
    Canvas::setCameraProjector([](const SceneObject& cam, Vec2 screen) -> std::optional<Mat4> {
        if (cam.name() != "Cam") return std::nullopt;
        return Mat4::perspective(60, screen.x / screen.y, 0.1f, 1000) * Mat4::view(cam.position(), cam.rotation());
    });
    // The camera stands off the origin and is turned by 20 degrees, so the corner and centre
    // checks hold only if the canvas follows both its position and its rotation.
    load(R"([{"name": "Cam", "position": [3, 2, -10], "euler": [0, 20, 0]},)" +
         canvas("UI", R"("renderMode": "Camera", "camera": "/Cam", "planeDistance": 50)",
                element("Low", R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [80, 80])") +
                    "," + element("Mid", R"("sizeDelta": [200, 100])")) +
         "]");
    // A canvas drawn straight onto the screen would put its corner and centre at the same pixels,
    // so this check is what shows that the camera is in use.
    EXPECT_TRUE(world.find("/UI")->component<Canvas>()->drawsThroughCamera());
    expectNear(rect("/UI/Low").screenCorners()[0], {0, 0}, "canvas corner on the screen corner", 0.05f);
    expectNear(rect("/UI/Mid").screenCentre(), {270, 480}, "canvas centre on the screen centre", 0.05f);
    const Vec2 size = rect("/UI/Low").screenCorners()[2] - rect("/UI/Low").screenCorners()[0];
    expectNear(size, {40, 40}, "80 units at scale 0.5", 0.05f);

    Vec2 screen, back;
    // ASSERT is used because the converted point arrives through the second argument and the next
    // step reads it. The starting point lies inside Mid, which reaches 100 units sideways and 50
    // up and down from its centre.
    ASSERT_TRUE(rect("/UI/Mid").localPointToScreen({-60, 25}, screen));
    ASSERT_TRUE(rect("/UI/Mid").screenPointToLocalPoint(screen, back));
    expectNear(back, {-60, 25}, "round trip", 0.01f);
    EXPECT_TRUE(rect("/UI/Mid").contains({270, 480}));
    // Mid is 100 x 50 pixels on this screen, so it ends at y = 505.
    EXPECT_FALSE(rect("/UI/Mid").contains({270, 600}));
}

TEST_F(InterfaceTest, DrawingListIsInDrawingOrderWithTextSizes) {
    Canvas::setScreenSize(world, {540, 960});
    load("[" +
         canvas("Front", R"("sortingOrder": 2)",
                element("Badge", R"("sizeDelta": [10, 10])", R"({"type": "Image", "fields": {"colour": "#FF0000"}})")) +
         "," +
         canvas("Back", "",
                element("Panel", R"("sizeDelta": [400, 200])",
                        R"({"type": "Image", "fields": {"fillMethod": "Horizontal", "fillAmount": 0.25}})",
                        element("Label", R"("sizeDelta": [300, 50])",
                                R"({"type": "Text", "fields": {"text": "Go", "fontSize": 40, "bold": true}})") +
                            "," + element("Off", "", R"({"type": "Image", "enabled": false})"))) +
         "]");
    // Back has no sorting order of its own and comes before Front's 2, although Front is listed
    // first. Within a canvas the parent comes before its child, which gives Panel, Label, Badge.
    std::vector<InterfaceDraw> draws;
    collectInterfaceDraws(world, draws);
    // The scene has four graphics, but the disabled Off adds no entry. The count is asserted
    // because the lines below index the list.
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].kind, InterfaceDrawKind::Image);
    EXPECT_EQ(draws[0].fillMethod, FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(draws[0].fillAmount, 0.25f);
    expectNear(draws[0].size, {200, 100}, "panel pixels");
    EXPECT_EQ(draws[1].kind, InterfaceDrawKind::Text);
    EXPECT_EQ(draws[1].text, "Go");
    EXPECT_TRUE(draws[1].bold);
    // The font size of 40 units is scaled by the canvas to 20 pixels.
    EXPECT_NEAR(draws[1].pixelSize, 20, 1e-3f);
    EXPECT_EQ(draws[2].colour, Color::red()) << "the higher sorting order draws last";
    expectNear(draws[2].centre, {270, 480}, "badge centre");

    // A scaled element's text grows on the screen with it.
    world.find("/Back/Panel/Label")->setLocalScale({2, 2, 1});
    // The same vector is passed again, and index 1 must be the label's new entry, so collecting
    // has to replace the old list and not append to it. The size is now 40 * 0.5 * 2.
    collectInterfaceDraws(world, draws);
    EXPECT_NEAR(draws[1].pixelSize, 40, 1e-3f);
}

}  // namespace
}  // namespace qf::uitest
