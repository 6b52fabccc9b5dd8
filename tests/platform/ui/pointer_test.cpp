// Interface ray casts, pointer event delivery, buttons, images and texts.
#include <limits>

#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text.hpp"
#include "ui_fixture.hpp"

namespace qf::uitest {
namespace {

// Records the pointer events it receives as "Object.kind x,y".
class Recorder : public Component, public PointerDownHandler, public DragHandler, public PointerUpHandler {
public:
    // Nothing is described, so scene data can name a Recorder but has no field to set; what it
    // holds comes from events alone.
    static void describe(Fields<Recorder>&) {}
    void pointerDown(const PointerEvent& e) override { note("down", e.position, e); }
    // A drag logs how far the pointer moved, while down and up log where it was.
    void drag(const PointerEvent& e) override { note("drag", e.delta, e); }
    void pointerUp(const PointerEvent& e) override { note("up", e.position, e); }

    // All three handlers write to this one list, so it also shows the order in which the events
    // arrived.
    std::vector<std::string> log;
    // A copy of the latest event, kept so that a test can look at its objects and press position
    // after the frame is over.
    PointerEvent last;

private:
    // The casts cut towards zero, so the log shows whole pixels and compares as plain text.
    void note(const char* kind, Vec2 v, const PointerEvent& e) {
        log.push_back(object().name() + "." + kind + " " + std::to_string(int(v.x)) + "," + std::to_string(int(v.y)));
        last = e;
    }
};

// Counts how often a button's action reaches it.
class Pinger : public Component {
public:
    int pings = 0;
    // Scene data calls the method by this string, so the "call" entries in the button test must
    // change along with it.
    static void describe(Fields<Pinger>& f) { f.operation("Ping", &Pinger::ping); }
    void ping() { ++pings; }
};

class Pointer : public InterfaceTest {
protected:
    void SetUp() override {
        // The base registers the canvas and rectangle types and connects the input and the
        // interface system to the world; without it the scenes below could not be built or
        // pressed.
        InterfaceTest::SetUp();
        // The names are registered before a test loads its scene, because the scene text refers to
        // the components by them.
        registerType<Recorder>("Recorder");
        registerType<Pinger>("Pinger");
    }
    // Turns the hits into object names in the order the ray cast gave them, so that a test can
    // compare the whole stack, front-most first.
    std::vector<std::string> hitNames(Vec2 at) {
        std::vector<Handle<SceneObject>> hits;
        raycastInterface(world, at, hits);
        std::vector<std::string> names;
        for (const auto& h : hits) names.push_back(h->name());
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(Pointer, RaycastReturnsFrontMostFirst) {
    // Screen and reference resolution agree: canvas units are pixels, origin at the centre.
    load("[" + canvas("Top", R"("sortingOrder": 5)", element("Corner", R"("anchoredPosition": [-400, -800])", image)) +
         "," +
         canvas("UI", "",
                element("Area", R"("anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0])", image) + "," +
                    element("Button", R"("sizeDelta": [200, 100])", image + R"(, {"type": "Button"})",
                            element("Label", R"("sizeDelta": [200, 100])", R"({"type": "Text"})")) +
                    "," +
                    element("Panel", R"("anchoredPosition": [0, -500], "sizeDelta": [400, 400])", image,
                            element("Icon", "", image) + "," +
                                element("Off", "", R"({"type": "Image", "enabled": false})")) +
                    "," + element("Hidden", "", image, "", false) + "," +
                    element("Ghost", "", R"({"type": "Image", "fields": {"receivesPointer": false}})") + "," +
                    // A thin bar turned upright covers points above and below the centre only.
                    element("Bar", R"("anchoredPosition": [300, 0], "sizeDelta": [300, 20])", image)) +
         "," + canvas("Back", R"("sortingOrder": -1)", element("Backdrop", R"("sizeDelta": [1080, 1920])", image)) +
         "]");
    // The bar's centre is at (840, 960). Lying flat it would cover x from 690 to 990, including
    // the point (960, 960); upright it covers x from 830 to 850 and y from 810 to 1110, including
    // (840, 1080).
    world.find("/UI/Bar")->setLocalEuler({0, 0, 90});

    struct Case {
        const char* why;
        Vec2 at;
        Names expected;
    } const cases[] = {
        {"the button is over the area; its text and the hidden and ghost images do not count",
         {540, 960},
         {"Button", "Area", "Backdrop"}},
        {"a child is drawn over its parent; a disabled image is skipped",
         {540, 460},
         {"Icon", "Panel", "Area", "Backdrop"}},
        {"the higher sorting order is in front although listed first", {140, 160}, {"Corner", "Area", "Backdrop"}},
        {"rotation counts: above the bar's centre", {840, 1080}, {"Bar", "Area", "Backdrop"}},
        {"rotation counts: beside it", {960, 960}, {"Area", "Backdrop"}},
        {"outside every canvas element but the backdrop", {-5, 960}, {}},
    };
    // The whole list is compared, so a wrong order, a missing object or an extra one fails alike.
    for (const Case& c : cases) EXPECT_EQ(hitNames(c.at), c.expected) << c.why;
}

TEST_F(Pointer, RaycastFollowsCanvasesSwitchedMovedAndDestroyed) {
    // Both images cover the whole screen, so the point hits each of them and only the state of the
    // canvases decides the list.
    const std::string full = R"("sizeDelta": [1080, 1920])";
    load("[" + canvas("Front", R"("sortingOrder": 1)", element("A", full, image)) + "," +
         canvas("Back", "", element("B", full, image)) + "]");
    const Vec2 at{540, 960};
    ASSERT_EQ(hitNames(at), (Names{"A", "B"}));
    SceneObject* front = world.find("/Front");
    SceneObject* back = world.find("/Back");
    // This switches off the canvas component and leaves its object active; further down the object
    // itself is made inactive. Both must take the canvas out of the ray cast, and undoing them
    // must bring it back.
    front->component<Canvas>()->setEnabled(false);
    EXPECT_EQ(hitNames(at), (Names{"B"})) << "a disabled canvas";
    front->component<Canvas>()->setEnabled(true);
    back->setActive(false);
    EXPECT_EQ(hitNames(at), (Names{"A"})) << "an inactive canvas object";
    back->setActive(true);
    // Inside another canvas it draws as part of that one.
    back->setParent(front);
    // The order flips: B is now a child in Front's canvas and is drawn after A, so it is in front
    // although Back's own sorting order is the lower one.
    EXPECT_EQ(hitNames(at), (Names{"B", "A"})) << "a canvas moved under another";
    world.destroy(*back);
    // The ray cast is checked one frame after the destroy call, so a removal that is completed
    // during the frame counts as well. The pointer to the destroyed object must not be used from
    // here on.
    world.runFrame(1.0f / 60);
    EXPECT_EQ(hitNames(at), (Names{"A"})) << "a destroyed canvas";
}

TEST_F(Pointer, PressDragAndReleaseGoToTheObjectThatTookThePress) {
    // The pad has the image; its parent has the handlers, so the press walks up to it.
    load("[" +
         canvas("UI", "",
                element("Stick", R"("sizeDelta": [400, 400])", R"({"type": "Recorder"})",
                        element("Pad", R"("sizeDelta": [400, 400])", image))) +
         "]");
    Recorder& r = *world.find("/UI/Stick")->component<Recorder>();

    frame([](InputState& in) { in.touchDown({100, 100}); });  // outside the pad
    // The pad covers (340, 760) to (740, 1160), so the finger now slides onto it and lifts there.
    // The object is chosen when the press begins, and the empty log shows that entering later does
    // not start a press.
    frame([](InputState& in) { in.touchMove({540, 960}); });
    frame([](InputState& in) { in.touchUp(); });
    EXPECT_TRUE(r.log.empty()) << "a press that began outside is not delivered";

    frame([](InputState& in) { in.touchDown({540, 960}); });
    // The event names two objects: pressed is the one whose handler took the press, and hit is the
    // one whose image lay under the finger.
    EXPECT_EQ(r.last.pressed.get(), world.find("/UI/Stick"));
    EXPECT_EQ(r.last.hit.get(), world.find("/UI/Stick/Pad"));
    frame([](InputState& in) { in.touchMove({560, 950}); });
    frame();                                                // a resting finger does not drag
    // The delta counts from the previous finger position, not from the press: (10 - 560, 10 - 950)
    // = (-550, -940).
    frame([](InputState& in) { in.touchMove({10, 10}); });  // drags continue off the element
    frame([](InputState& in) { in.touchUp(); });
    // Comparing the full log also proves the resting frame silent, since a drag of 0,0 would
    // appear in it.
    EXPECT_EQ(r.log, (Names{"Stick.down 540,960", "Stick.drag 20,-10", "Stick.drag -550,-940", "Stick.up 10,10"}));
    // The event at the release still carries the place where the press began, unchanged by the
    // drags.
    EXPECT_EQ(r.last.pressPosition, (Vec2{540, 960}));

    // Lifting and pressing again within one frame ends the old press before the new one.
    r.log.clear();
    frame([](InputState& in) { in.touchDown({540, 960}); });
    // Both calls are fed between one beginFrame and endFeed, so the system sees the finger down
    // before and after the frame and has to notice the lift between them.
    frame([](InputState& in) {
        in.touchUp();
        in.touchDown({600, 900});
    });
    // The release is logged at the old press's position, not at the place of the new touch.
    EXPECT_EQ(r.log, (Names{"Stick.down 540,960", "Stick.up 540,960", "Stick.down 600,900"}));
}

TEST_F(Pointer, CodeMadeEventsReachEveryHandlerOnTheObjectOnly) {
    SceneObject& parent = world.createObject("P");
    SceneObject& child = world.createObject("C", &parent);
    // The parent has a handler too, so a delivery that climbed the hierarchy, as a real press
    // does, would leave a trace in its log.
    Recorder& onParent = world.addComponent<Recorder>(parent);
    Recorder& a = world.addComponent<Recorder>(child);
    Recorder& b = world.addComponent<Recorder>(child);
    world.addComponent<Recorder>(child).setEnabled(false);
    // The result tells whether a handler was found on the object, and the event is delivered
    // within the call, without running a frame.
    EXPECT_TRUE(executePointerDown(child, PointerEvent{}));
    EXPECT_TRUE(executePointerUp(child, PointerEvent{}));
    EXPECT_FALSE(executeDrag(world.createObject("Empty"), PointerEvent{})) << "no handler there";
    EXPECT_EQ(a.log, (Names{"C.down 0,0", "C.up 0,0"}));
    // Two recorders on one object must both be called; stopping at the first would leave this log
    // empty.
    EXPECT_EQ(b.log, a.log);
    EXPECT_TRUE(onParent.log.empty());
}

TEST_F(Pointer, ButtonInvokesItsActionsOnlyWhenReleasedOverItself) {
    // One action names the component and the other only the object, and both end in the same
    // method, so a click adds 2. A count of 1 would mean that one form of target was not resolved.
    load(R"([{"name": "Logic", "components": [{"type": "Pinger"}]},)" +
         canvas("UI", "",
                element("Play", R"("sizeDelta": [200, 100])", image + R"(, {"type": "Button", "fields": {"onClick": [
                            {"target": "/Logic:Pinger", "call": "Ping"},
                            {"target": "/Logic", "call": "Ping"}]}})") +
                    "," + element("Elsewhere", R"("anchoredPosition": [0, 500])", image)) +
         "]");
    Pinger& pinger = *world.find("/Logic")->component<Pinger>();
    Button& button = *world.find("/UI/Play")->component<Button>();
    struct Case {
        const char* why;
        // Play covers (440, 910) to (640, 1010), so the first row's release at (560, 970) is a
        // small slide that stays on the button. Elsewhere is centred at (540, 1460).
        Vec2 down, up;
        bool interactable;
        int pings;
    } const cases[] = {
        {"a tap on the button runs both actions", {540, 960}, {560, 970}, true, 2},
        {"released elsewhere", {540, 960}, {540, 1460}, true, 0},
        {"pressed elsewhere, released on it", {540, 1460}, {540, 960}, true, 0},
        {"not interactable", {540, 960}, {540, 960}, false, 0},
    };
    for (const Case& c : cases) {
        // The counter is cleared for each row, so the expected numbers do not add up from row to
        // row.
        pinger.pings = 0;
        button.interactable = c.interactable;
        // Press, move and release each get a frame of their own, so the release happens where the
        // finger was last moved to.
        frame([&](InputState& in) { in.touchDown(c.down); });
        frame([&](InputState& in) { in.touchMove(c.up); });
        frame([](InputState& in) { in.touchUp(); });
        EXPECT_EQ(pinger.pings, c.pings) << c.why;
    }
    // A quick tap within one frame clicks too.
    pinger.pings = 0;
    // The last row left the button not interactable, which would swallow this tap.
    button.interactable = true;
    // The finger is up again when the frame is processed, so a system looking only at the final
    // state would miss the tap.
    frame([](InputState& in) {
        in.touchDown({540, 960});
        in.touchUp();
    });
    EXPECT_EQ(pinger.pings, 2);
}

TEST_F(Pointer, ElementScreenCentreOfANestedElement) {
    Canvas::setScreenSize(world, {540, 960});
    load("[" +
         canvas("UI", "",
                element("Panel", R"("anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                    "anchoredPosition": [100, 200], "sizeDelta": [400, 400])",
                        "",
                        element("Go", R"("anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                                         "sizeDelta": [100, 60])",
                                image))) +
         "]");
    // Panel spans units (100, 200)-(500, 600); Go's top-right is the panel's; halved on screen.
    const std::optional<Vec2> centre = elementScreenCentre(world, "/UI/Panel/Go");
    // The asserts come first because the lines below read through the optional.
    ASSERT_TRUE(centre.has_value());
    // Go spans units (400, 540)-(500, 600), so its centre is (450, 570), which the scale of 0.5
    // turns into (225, 285).
    EXPECT_NEAR(centre->x, 225, 1e-3f);
    EXPECT_NEAR(centre->y, 285, 1e-3f);
    // A path that finds nothing and an object without a rectangle both give an empty result, not a
    // point such as (0, 0).
    EXPECT_FALSE(elementScreenCentre(world, "/UI/Missing").has_value());
    EXPECT_FALSE(elementScreenCentre(world, "/UI").has_value()) << "the canvas object has no rectangle";
}

TEST_F(Pointer, FillAmountStaysWithinZeroAndOne) {
    load("[" +
         canvas("UI", "",
                element("High", "", R"({"type": "Image", "fields": {"fillAmount": 3}})") + "," +
                    element("Low", "", R"({"type": "Image", "fields": {"fillAmount": -2}})") + "," +
                    element("Asleep", "", R"({"type": "Image", "fields": {"fillAmount": 1.5}})", "", false)) +
         "]");
    // The values come from scene data and not through setFillAmount, so loading must limit them as
    // well: 3 becomes 1 and -2 becomes 0.
    EXPECT_EQ(world.find("/UI/High")->component<InterfaceImage>()->fillAmount(), 1);
    EXPECT_EQ(world.find("/UI/Low")->component<InterfaceImage>()->fillAmount(), 0);
    EXPECT_EQ(world.find("/UI/Asleep")->component<InterfaceImage>()->fillAmount(), 1) << "clamped without running";

    // This local hides the JSON string of the same name from the fixture header for the rest of
    // the test.
    InterfaceImage& image = *world.find("/UI/High")->component<InterfaceImage>();
    struct Case {
        // A plain clamp lets NaN through, because each comparison with it is false; the last row
        // requires it to become 0.
        float set, expected;
    } const cases[] = {{0.3f, 0.3f}, {-0.01f, 0}, {1.7f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        image.setFillAmount(c.set);
        EXPECT_EQ(image.fillAmount(), c.expected) << c.set;
    }
}

TEST_F(Pointer, TextChangesReuseTheirStorage) {
    SceneObject& o = world.createObject("T");
    Text& t = world.addComponent<Text>(o);
    // The first text is long enough to need a buffer on the heap. A short one would sit inside the
    // string object, and its address would say nothing about reuse.
    t.setText("a longer starting text, beyond the small-string buffer");
    const char* storage = t.text().data();
    const uint32_t revision = t.revision();
    t.setText("shorter");
    // The lowest int is written as a subtraction because 2147483648 does not fit an int as a
    // literal. Its size has no positive int counterpart, so a conversion that simply negates the
    // number would overflow.
    t.setInt(-2147483647 - 1);
    EXPECT_EQ(t.text(), "-2147483648");
    t.setInt(407);
    EXPECT_EQ(t.text(), "407");
    EXPECT_EQ(t.text().data(), storage) << "the text moved to new storage";
    // Three changes are counted: the shorter text and the two numbers.
    EXPECT_EQ(t.revision(), revision + 3);
    t.setInt(407);
    // Setting the same value leaves the revision alone, so whoever compares revisions sees no
    // change.
    EXPECT_EQ(t.revision(), revision + 3) << "an unchanged text is no change";
}

}  // namespace
}  // namespace qf::uitest
