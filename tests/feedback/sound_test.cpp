// The sound manager's kinds of sound with their pulses, the sound button's icons and the
// particle on release; and the sound data the loader refuses.
#include <gmock/gmock.h>

#include "../support/raise_event.hpp"
#include "feedback/play_on_mouse_up.hpp"
#include "feedback/sound_button.hpp"
#include "feedback/sound_manager.hpp"
#include "feedback_fixture.hpp"
#include "flow/game_manager.hpp"
#include "platform/scene/data_value.hpp"

namespace qf::feedbacktest {
namespace {

using HP = HapticPattern;

// Builds scene text from small pieces, loads it and checks the feedback components by what they
// leave behind: play counts on named audio sources, the list of recorded pulses, which icons are
// active and whether an emitter plays. The sources share one clip, so a sound is told apart by the
// object that played it. The manager reaches them by path, so both have to be in the same scene
// text.
std::string source(const std::string& name) {
    return R"({"name": ")" + name +
           R"(", "components": [{"type": "AudioSource", "fields": {"clip": "scenes/sounds/click.json"}}]})";
}

// A manager over sources named by kind; `fields` replaces any of its fields.
std::string manager(const std::string& name, const std::string& fields = "") {
    // `fields` is spliced in after the defaults, so it must begin with a comma. A replaced field
    // then stands twice in the text, and the refusal cases count on the later one being taken.
    return R"({"name": ")" + name + R"(", "components": [{"type": "SoundManager", "fields": {
        "levelWin": "/Src/Win", "buttonClick": "/Src/Click",
        "shotSounds": ["/Src/Shot0", "/Src/Shot1", "/Src/Shot2"],
        "wobbleSounds": ["/Src/Wobble0", "/Src/Wobble1"],
        "multiplySound": ["/Src/Mul0", "/Src/Mul1"])" +
           fields + "}}]}";
}

const std::string sources = R"({"name": "Src", "children": [)" + source("Win") + "," + source("Click") + "," +
                            source("Shot0") + "," + source("Shot1") + "," + source("Shot2") + "," + source("Wobble0") +
                            "," + source("Wobble1") + "," + source("Mul0") + "," + source("Mul1") + "]}";

class SoundTest : public FeedbackTest {
protected:
    // `more` adds root objects after the first manager and must begin with a comma too.
    void loadManagers(const std::string& more = "") { load("[" + sources + "," + manager("Sounds") + more + "]"); }
    int plays(const std::string& name) { return get<AudioSource>("/Src/" + name).plays(); }
    SoundManager& sounds() { return get<SoundManager>("/Sounds"); }
};

TEST_F(SoundTest, ShotsAndMultipliersPlayInTurnEachWithItsPulse) {
    loadManagers();
    // Five shots over three sources go 0, 1, 2, 0, 1, which gives 2, 2 and 1 plays; three
    // multipliers over two go 0, 1, 0.
    for (int i = 0; i < 5; ++i) sounds().ShootSound();
    EXPECT_EQ(plays("Shot0"), 2);
    EXPECT_EQ(plays("Shot1"), 2);
    EXPECT_EQ(plays("Shot2"), 1);
    for (int i = 0; i < 3; ++i) sounds().MultiplySound();
    EXPECT_EQ(plays("Mul0"), 2);
    EXPECT_EQ(plays("Mul1"), 1);
    sounds().ButtonSound();
    EXPECT_EQ(plays("Click"), 1);
    EXPECT_THAT(pulses(),
                ::testing::ElementsAre(HP::RigidImpact, HP::RigidImpact, HP::RigidImpact, HP::RigidImpact,
                                       HP::RigidImpact, HP::Success, HP::Success, HP::Success, HP::SoftImpact));
}

TEST_F(SoundTest, WobblesPlayAtMostOncePerTenthOfASecond) {
    loadManagers();
    // Both sources are summed, so the test does not depend on whose turn it is.
    const auto wobbles = [&] { return plays("Wobble0") + plays("Wobble1"); };
    // Frame by frame at 60 per second: whether a wobble asked for then is heard.
    const struct {
        int frame;
        bool heard;
    } calls[] = {
        {0, false},               // the game's first 0.1 s count as within a wobble
        {6, false},               // exactly 0.1 s in
        {7, true},   {7, false},  // a second one in the same frame
        {10, false},              // 0.05 s after the last heard
        {13, false},              // exactly 0.1 s after it
        {14, true},
    };
    int frame = 0, heard = 0;
    for (const auto& c : calls) {
        // Only the difference is run, so the rows must be in frame order; the second row for frame
        // 7 runs no frame and asks again at the same moment. The refused calls at 10 and 13 do not
        // restart the wait: if they did, the one at 14 would be refused as well.
        frames(c.frame - frame);
        frame = c.frame;
        sounds().PlayWobbleSound();
        heard += c.heard ? 1 : 0;
        EXPECT_EQ(wobbles(), heard) << "frame " << c.frame;
        EXPECT_EQ(static_cast<int>(pulses().size()), heard) << "frame " << c.frame;
    }
}

TEST_F(SoundTest, EveryManagerPlaysTheJingleOnAWinAndTheFirstStaysPublished) {
    // Both managers name the same "/Src/Win", so one win counts two plays on a single source. With
    // the second switched off the next win adds one, making 3.
    loadManagers("," + manager("Second"));
    EXPECT_EQ(world.instance<SoundManager>(), &sounds());
    raiseAsOwner(world.events<GameManagerEvents>().OnLevelWin);
    EXPECT_EQ(plays("Win"), 2) << "both managers listen";
    EXPECT_TRUE(pulses().empty());

    at("/Second").setActive(false);
    raiseAsOwner(world.events<GameManagerEvents>().OnLevelWin);
    EXPECT_EQ(plays("Win"), 3);
}

TEST_F(SoundTest, ASourceGoneInPlayIsSkippedAndItsPulseStillPlays) {
    loadManagers();
    world.destroy(at("/Src/Shot0"));
    frames(1);
    // The first shot falls to the destroyed source and is silent but still uses up its turn, so
    // the second shot is the one heard from Shot1.
    sounds().ShootSound();
    sounds().ShootSound();
    EXPECT_EQ(plays("Shot1"), 1);
    EXPECT_EQ(pulses().size(), 2u);
}

TEST_F(SoundTest, MissingSoundsAreRefusedWithTheirPlace) {
    const struct {
        std::string fields;
        std::string message;
    } cases[] = {
        {R"(, "shotSounds": [])", "fields.shotSounds: must not be empty"},
        {R"(, "wobbleSounds": ["/Src/Wobble0", null])", "fields.wobbleSounds[1]: must be set"},
        {R"(, "levelWin": null)", "fields.levelWin: must be set"},
    };
    for (const auto& c : cases) {
        const std::string why = refusalOf(R"({"objects": [)" + sources + "," + manager("Sounds", c.fields) + "]}");
        EXPECT_THAT(why, ::testing::HasSubstr("test.json")) << c.fields;
        EXPECT_THAT(why, ::testing::HasSubstr("Sounds")) << c.fields;
        EXPECT_THAT(why, ::testing::HasSubstr(c.message)) << c.fields;
    }
    // A manager made without lists plays only its pulses.
    SceneObject& bare = world.createObject("Bare");
    // Added in code, this manager does not pass through the loader that refuses missing sounds, so
    // its methods have to cope with empty lists and an unset jingle. The two pulses come from the
    // shot and the multiplier; the jingle has none.
    SoundManager& m = world.addComponent<SoundManager>(bare);
    m.ShootSound();
    m.MultiplySound();
    m.LevelClear();
    EXPECT_EQ(pulses().size(), 2u);
}

std::string soundButton() {
    return R"([{"name": "Button", "active": false, "components": [{"type": "SoundButton", "fields": {
        "activeObject": "/Button/On", "disableObject": "/Button/Off"}}],
        "children": [{"name": "On"}, {"name": "Off"}]}])";
}

TEST_F(SoundTest, TheSoundButtonShowsTheIconForTheVolumeAndSwapsThemWhenPressed) {
    load(soundButton());
    const struct {
        float volume;
        bool on, off;
    } cases[] = {{0, false, true}, {1, true, false}, {0.5f, false, false}, {0.51f, true, false}};
    SceneObject& button = at("/Button");
    for (const auto& c : cases) {
        // The volume is set before the button becomes active, since activation is when the icons
        // are chosen. At exactly 0.5 neither shows.
        setListenerVolume(world, c.volume);
        button.setActive(true);
        EXPECT_EQ(at("/Button/On").activeSelf(), c.on) << c.volume;
        EXPECT_EQ(at("/Button/Off").activeSelf(), c.off) << c.volume;
        // Each icon is flipped on its own rather than chosen again from the volume, so from
        // neither showing a press shows both.
        get<SoundButton>("/Button").ToggleButton();
        EXPECT_EQ(at("/Button/On").activeSelf(), !c.on) << "whatever the volume " << c.volume;
        EXPECT_EQ(at("/Button/Off").activeSelf(), !c.off) << c.volume;
        // Switching off makes the next row a new activation, which replaces the icons the press
        // left behind.
        button.setActive(false);
    }
}

TEST_F(SoundTest, TheReleaseOfTheFingerPlaysTheEffect) {
    load(R"([{"name": "Burst", "components": [{"type": "ParticleEmitter"}]},
             {"name": "Tap", "components": [{"type": "PlayOnMouseUp", "fields": {"ps": "/Burst"}}]}])");
    const auto& burst = get<ParticleEmitter>("/Burst");
    // Touches have to be fed between beginFrame and endFeed, so these frames are run by hand
    // instead of through frames(). Press and release get a frame each, to show that the press
    // alone plays nothing.
    input.beginFrame();
    input.touchDown({10, 10});
    input.endFeed(frameTime);
    world.runFrame(frameTime);
    EXPECT_FALSE(burst.isPlaying());
    input.beginFrame();
    input.touchUp();
    input.endFeed(frameTime);
    world.runFrame(frameTime);
    EXPECT_TRUE(burst.isPlaying());
}

}  // namespace
}  // namespace qf::feedbacktest
