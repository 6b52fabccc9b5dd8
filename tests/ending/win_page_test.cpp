// The win page: the segments of the level group, the effect on the next level's segment, the
// group's pictures and the caption.
#include "ending/level_win_page.hpp"
#include "ending_fixture.hpp"
#include "platform/ui/image.hpp"

namespace qf::endingtest {
namespace {

// Builds a page with the given number of pictures, four segments and the given number of effects.
// The helpers below look up Seg0 to Seg3 and Fx0 to Fx3, which fits the default of four effects.
std::string page(int pictures, int effects = 4) {
    std::string images, segments, particles, children;
    for (int i = 0; i < pictures; ++i) images += std::string(i ? "," : "") + "\"picture" + std::to_string(i) + ".png\"";
    for (int i = 0; i < 4; ++i) {
        segments += std::string(i ? "," : "") + "\"/Page/Seg" + std::to_string(i) + ":Image\"";
        // Each child starts with a comma because the list already holds Caption, Current and Next
        // when these are added.
        children +=
            R"(,{"name": "Seg)" + std::to_string(i) + R"(", "components": [{"type": "RectArea"}, {"type": "Image"}]})";
    }
    for (int i = 0; i < effects; ++i) {
        particles += std::string(i ? "," : "") + "\"/Page/Fx" + std::to_string(i) + "\"";
        children += R"(,{"name": "Fx)" + std::to_string(i) + R"("})";
    }
    // The page starts inactive, so loading does not show it; showAt does that once the level is
    // set.
    return R"({"name": "Page", "active": false, "components": [{"type": "LevelWinPage", "fields": {
        "levelText": "/Page/Caption:Text", "levelImages": [)" +
           images + R"(],
        "currentLevelImage": "/Page/Current:SpriteRenderer", "nextLevelImage": "/Page/Next:SpriteRenderer",
        "fillImages": [)" +
           segments + R"(], "particles": [)" + particles + R"(], "player": "/Game:Player"}}],
      "children": [{"name": "Caption", "components": [{"type": "Text"}]},
                   {"name": "Current", "components": [{"type": "SpriteRenderer"}]},
                   {"name": "Next", "components": [{"type": "SpriteRenderer"}]})" +
           children + "]}";
}

class WinPageTest : public EndingTest {
protected:
    // The level is set first because the page reads it when it is enabled. Switching it off
    // beforehand makes each call a fresh showing, even when the page is already up. No frame is
    // run, so the page has to be complete as soon as setActive returns.
    void showAt(int level) {
        player().level = level;
        at("/Page").setActive(false);
        at("/Page").setActive(true);
    }
    // One character a segment: '#' for a fill of exactly 1, '.' for anything less, so a partly
    // filled segment counts as not filled.
    std::string fills() {
        std::string out;
        for (int i = 0; i < 4; ++i)
            out += get<InterfaceImage>("/Page/Seg" + std::to_string(i)).fillAmount() == 1 ? '#' : '.';
        return out;
    }
    // Gives the index of the active effect, or -1 when none is on. A second active effect fails
    // the test here.
    int effectOn() {
        int on = -1;
        for (int i = 0; i < 4; ++i)
            if (at("/Page/Fx" + std::to_string(i)).activeSelf()) {
                EXPECT_EQ(on, -1) << "one effect at a time";
                on = i;
            }
        return on;
    }
    std::string picture(std::string_view which) { return std::string(get<SpriteRenderer>(which).sprite.texture()); }
};

TEST_F(WinPageTest, TheLevelGoneOnToPlacesItselfInItsGroupOfFour) {
    load(page(4));
    frames(1);
    struct Case {
        int level;  // already advanced by the win
        const char* fills;
        int effect;
        const char* current;
        const char* next;
    } const cases[] = {
        {1, "....", 0, "picture0.png", "picture1.png"},  {2, "#...", 1, "picture0.png", "picture1.png"},
        {4, "###.", 3, "picture0.png", "picture1.png"},  {5, "....", 0, "picture1.png", "picture2.png"},
        {13, "....", 0, "picture3.png", "picture0.png"}, {16, "###.", 3, "picture3.png", "picture0.png"},
        {17, "....", 0, "picture0.png", "picture1.png"},
    };
    // Level 13 is the first of group 4: (13 - 1) % 4 = 0 segments are full, effect 0 is on, the
    // current picture is entry 3 and the next is 4 % 4 = 0. Level 16 is the last of that group,
    // with three full segments and the same pictures.
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        showAt(c.level);
        EXPECT_EQ(fills(), c.fills);
        EXPECT_EQ(effectOn(), c.effect);
        EXPECT_EQ(picture("/Page/Current"), c.current);
        EXPECT_EQ(picture("/Page/Next"), c.next);
        EXPECT_EQ(text("/Page/Caption"), "Level " + std::to_string(c.level));
    }
}

TEST_F(WinPageTest, FewerPicturesFallBackToTheLastAndTheFirst) {
    load(page(2));
    frames(1);
    // The current picture would be entry 2, which is not there, so the last one stands in. The
    // next would be entry 3, also absent, and falls back to the first.
    showAt(9);  // group 3, past the two pictures
    EXPECT_EQ(picture("/Page/Current"), "picture1.png");
    EXPECT_EQ(picture("/Page/Next"), "picture0.png");
    showAt(5);  // group 2 % 4 = 2: no entry 2 either
    EXPECT_EQ(picture("/Page/Current"), "picture1.png");
    EXPECT_EQ(picture("/Page/Next"), "picture0.png");
}

// Counting a level's place as (level - 1) % 4 gives -1 for level 0 and -3 for level -6, since C++
// keeps the sign in a remainder. Such a place must not match a segment or be used as an index.
TEST_F(WinPageTest, ALevelBelowOneLightsNothingAndFillsNothing) {
    load(page(4));
    frames(1);
    showAt(0);
    EXPECT_EQ(fills(), "....");
    EXPECT_EQ(effectOn(), -1);
    showAt(-6);
    EXPECT_EQ(fills(), "....");
}

}  // namespace
}  // namespace qf::endingtest
