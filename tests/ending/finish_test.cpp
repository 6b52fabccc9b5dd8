// The finish line, fail and pulse zones, and the progress bar towards the finish.
#include <cmath>

#include "ending/level_fail_trigger.hpp"
#include "ending/meta.hpp"
#include "ending/update_progress_bar.hpp"
#include "ending_fixture.hpp"
#include "feedback/btn_pulse.hpp"
#include "feedback/register.hpp"
#include "platform/ui/image.hpp"

namespace qf::endingtest {
namespace {

// A finish at z 100 with one effect, the player's body below a carrier, a fail zone and a bar.
constexpr std::string_view kLevel = R"(
  {"name": "Carrier", "position": [0, 8, 0], "children": [
    {"name": "Drone", "layer": "Player", "tag": "Player", "components": [
      {"type": "UpdateProgressBar", "fields": {"progressFillbar": "/Canvas/Bar:Image"}}]}]},
  {"name": "Finish", "tag": "Meta", "position": [0, 0, 100], "components": [
    {"type": "Meta", "fields": {"particles": ["/Finish/Sparks:ParticleEmitter"], "glideSpeed": 10, "glideTime": 1, "dropAfter": 0.2,
                                "glideHeight": 4, "landHeight": 0.5}}],
   "children": [{"name": "Sparks", "components": [{"type": "ParticleEmitter"}]}]},
  {"name": "Zone", "components": [{"type": "LevelFailTrigger", "fields": {"fail": true, "collisionLayer": ["Player"]}}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Bar", "components": [{"type": "RectArea"}, {"type": "Image", "fields": {"fillMethod": "Horizontal"}}]}]})";

class FinishTest : public EndingTest {
protected:
    // Tests hand this contact straight to triggerEntered, so no physics step or overlap is needed.
    // Just otherObject is filled in; it points at an object of the loaded world, which has to
    // outlive the contact.
    Contact enteredBy(std::string_view path) {
        Contact c;
        c.otherObject = &at(path);
        return c;
    }
    float fill() { return get<InterfaceImage>("/Canvas/Bar").fillAmount(); }
};

TEST_F(FinishTest, TheWinPlaysTheEffectsAndAFailZoneAfterItChangesNothing) {
    load(kLevel);
    play();
    get<Meta>("/Finish").WinAnimation();
    EXPECT_EQ(game().pageState(), PageState::LevelWin);
    EXPECT_TRUE(get<ParticleEmitter>("/Finish/Sparks").isPlaying());

    // The Drone is on the zone's layer and the zone has fail set, so in play this same entry would
    // end the level. Here the page state alone has to hold it back.
    get<LevelFailTrigger>("/Zone").triggerEntered(enteredBy("/Carrier/Drone"));
    EXPECT_EQ(game().pageState(), PageState::LevelWin) << "a won level stays won";
}

TEST_F(FinishTest, AFailZoneFailsOnlyItsLayersAndOnlyInPlay) {
    // kLevel is a bare list of objects without a trailing comma, so an added object has to start
    // with one. Rock's layer is not in the zone's collisionLayer.
    load(std::string(kLevel) + (R"(, {"name": "Rock", "layer": "Ground"})"));
    frames(1);
    LevelFailTrigger& zone = get<LevelFailTrigger>("/Zone");
    // The three entries each vary one condition: the right layer outside play, the wrong layer in
    // play, then the right layer in play. Only the last may fail the level.
    zone.triggerEntered(enteredBy("/Carrier/Drone"));
    EXPECT_EQ(game().pageState(), PageState::MainMenu) << "nothing on the main menu";
    game().StartGame();
    zone.triggerEntered(enteredBy("/Rock"));
    EXPECT_EQ(game().pageState(), PageState::Play);
    zone.triggerEntered(enteredBy("/Carrier/Drone"));
    EXPECT_EQ(game().pageState(), PageState::GameOver);

    // A win asked for after the failure plays the effects and nothing else.
    get<Meta>("/Finish").WinAnimation();
    EXPECT_EQ(game().pageState(), PageState::GameOver);
    EXPECT_TRUE(get<ParticleEmitter>("/Finish/Sparks").isPlaying());
}

TEST_F(FinishTest, APulseZoneSetsTheBodyThrobbingForTheRestOfTheLevelOnly) {
    // The scene below names BtnPulse, so its type has to be registered before the load.
    registerFeedbackTypes();
    // Warning leaves out fail, unlike Zone, so entering it starts the body's pulse instead of
    // ending the level. The body's scale of 2 shows whether the pulse multiplies the object's own
    // scale or replaces it.
    load(std::string(kLevel) + R"(,
      {"name": "Body", "layer": "Player", "scale": [2, 2, 2], "components": [
        {"type": "BtnPulse", "enabled": false, "fields": {"forOneLevel": true, "otherScale": true, "growthBound": 1.5,
                                                          "shrinkBound": 1}}]},
      {"name": "Warning", "components": [{"type": "LevelFailTrigger", "fields": {"collisionLayer": ["Player"]}}]})");
    BtnPulse& pulse = get<BtnPulse>("/Body");
    LevelFailTrigger& zone = get<LevelFailTrigger>("/Warning");
    const auto size = [&] { return at("/Body").localScale().x; };
    frames(1);
    zone.triggerEntered(enteredBy("/Body"));
    EXPECT_FALSE(pulse.enabled()) << "not on the main menu";

    // The first round passes true to LevelFinish and the second false, so both endings have to
    // stop the pulse. The second round also shows that nothing is left over from the first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        game().StartGame();
        frames(5);
        EXPECT_FLOAT_EQ(size(), 2) << "at rest until the zone";
        zone.triggerEntered(enteredBy("/Body"));
        ASSERT_TRUE(pulse.enabled());
        frames(10);
        // The ratio grows by 0.02 a frame: ten frames give 1.2 and a size of 2.4. The growthBound
        // of 1.5 is 25 frames away, so the pulse is still on its way up.
        EXPECT_NEAR(size(), 2 * (1 + 10 * 0.02f), 1e-4) << "growing from its own scale";
        zone.triggerEntered(enteredBy("/Body"));
        frames(1);
        // Eleven frames give 2.44. Had the second entry restarted the pulse, the size would be
        // back near 2.04.
        EXPECT_NEAR(size(), 2 * (1 + 11 * 0.02f), 1e-4) << "a second entry changes nothing";
        game().LevelFinish(attempt == 0);
        EXPECT_FALSE(pulse.enabled());
        EXPECT_FLOAT_EQ(size(), 2) << "back to its scale at the level's end";
        frames(5);
        EXPECT_FLOAT_EQ(size(), 2);
        game().PlayAgain();
        EXPECT_FLOAT_EQ(pulse.currentRatio, 1) << "the next level starts from rest";
    }
}

TEST_F(FinishTest, AfterTheWinTheDroneGlidesOnUntilTheFingerLiftsAndThenLands) {
    load(kLevel);
    play();
    frames(2, true);
    get<Meta>("/Finish").WinAnimation();
    // Twenty frames are a third of a second, past dropAfter (0.2) but short of glideTime (1). The
    // glide can therefore end neither by itself nor by a release that comes too early.
    frames(20, true);
    const Meta& finish = get<Meta>("/Finish");
    EXPECT_EQ(finish.glide(), Meta::Glide::Gliding);
    const float carrierZ = at("/Carrier").position().z;
    // 19 frames at 10 units a second make about 3.17. The tolerance of 0.3 is a little under two
    // frames of travel, which are 0.17 each.
    EXPECT_NEAR(carrierZ, 10 * 19 * frameTime, 0.3) << "carried forward at the glide speed";
    EXPECT_LT(at("/Carrier/Drone").position().y, 8) << "making for the glide height";

    frames(1, false);
    EXPECT_EQ(finish.glide(), Meta::Glide::Falling) << "lifting the finger drops it";
    // One second is enough for the fall to landHeight; from there on the height has to be exactly
    // 0.5 and the carrier has to stand still.
    frames(60);
    EXPECT_EQ(finish.glide(), Meta::Glide::Landed);
    EXPECT_FLOAT_EQ(at("/Carrier/Drone").position().y, 0.5f);
    const float landedZ = at("/Carrier").position().z;
    frames(10);
    EXPECT_FLOAT_EQ(at("/Carrier").position().z, landedZ) << "it stays where it landed";
    EXPECT_FLOAT_EQ(at("/Carrier/Drone").position().y, 0.5f);

    game().PlayAgain();
    frames(1);
    EXPECT_EQ(finish.glide(), Meta::Glide::None) << "a new attempt lets go of the body";
}

TEST_F(FinishTest, AGlideHeldToItsEndDropsByItselfAndAnEarlyReleaseDropsAtOnce) {
    load(kLevel);
    play();
    get<Meta>("/Finish").WinAnimation();
    // 50 frames are 0.83 s, inside the glideTime of 1; the 20 after them make 1.17 s, past it. The
    // finger stays down throughout, so time alone ends the glide.
    frames(50, true);
    EXPECT_EQ(get<Meta>("/Finish").glide(), Meta::Glide::Gliding);
    frames(20, true);
    // Falling and Landed both pass here; what counts is that the glide is over.
    EXPECT_NE(get<Meta>("/Finish").glide(), Meta::Glide::Gliding);

    // The finger already up on the line: the drop comes as soon as a release counts.
    game().PlayAgain();
    play();
    get<Meta>("/Finish").WinAnimation();
    // 11 frames are 0.18 s, just under dropAfter (0.2), and two more make 0.22 s. The finger is up
    // all along, so the release takes effect once that time has passed.
    frames(11);
    EXPECT_EQ(get<Meta>("/Finish").glide(), Meta::Glide::Gliding) << "too early to be a drop";
    frames(2);
    EXPECT_EQ(get<Meta>("/Finish").glide(), Meta::Glide::Falling);
}

TEST_F(FinishTest, TheBarFillsWithTheDistanceToTheFinishOnlyInPlay) {
    load(kLevel);
    frames(1);
    EXPECT_EQ(fill(), 0);
    game().StartGame();
    struct Case {
        float z;
        float fill;
    } const cases[] = {{0, 0}, {25, 0.25f}, {90, 0.9f}, {100, 1}, {130, 1}};
    // The fill is the distance covered over the 100 units from the start to the finish, so z 25
    // gives 0.25. Beyond the finish it is held at 1, as z 130 shows.
    for (const Case& c : cases) {
        at("/Carrier").setPosition({0, 8, c.z});
        frames(1);
        EXPECT_NEAR(fill(), c.fill, 1e-5) << c.z;
    }
    // The last case left the bar at 1. Halfway back would read 0.5 if the bar still measured after
    // the level's end.
    at("/Carrier").setPosition({0, 8, 50});
    game().LevelFinish(false);
    frames(1);
    EXPECT_FLOAT_EQ(fill(), 1) << "frozen once the level is over";
    game().PlayAgain();
    // No frame runs between PlayAgain and this check, so the restart itself has to empty the bar.
    EXPECT_EQ(fill(), 0) << "emptied for the next attempt";
}

TEST_F(FinishTest, WithoutAFinishTheBarSearchesEveryHalfSecondOfGameTime) {
    load(kLevel);
    play();
    world.destroy(at("/Finish"));
    frames(1);
    world.time().timeScale = 0.5f;  // half a second of game time is a whole one of frames
    frames(50);
    EXPECT_EQ(fill(), 0);
    // This object has the tag but no Meta component, so the search has to go by tag.
    SceneObject& later = world.createObject("LaterFinish");
    later.setTag("Meta");
    later.setPosition({0, 0, 40});
    at("/Carrier").setPosition({0, 8, 20});
    frames(1);
    EXPECT_EQ(fill(), 0) << "51 frames at half speed are less than half a second";
    // 62 frames at half speed are 0.52 s of game time, past the half second, so a search has run.
    // The carrier at 20 of 40 then gives 0.5.
    frames(11);
    EXPECT_NEAR(fill(), 0.5f, 1e-5) << "found by the search, then measured";
}

TEST_F(FinishTest, AFinishAtTheStartGivesNoFractionAndNoNaN) {
    load(kLevel);
    // Start and finish are both at z 0, so the whole distance is 0. Dividing by it would give NaN
    // at the start and an infinity at z -5; the bar has to show 0 instead.
    at("/Finish").setPosition({0, 0, 0});
    play();
    game().Prepare();
    at("/Carrier").setPosition({0, 8, -5});
    frames(1);
    EXPECT_FALSE(std::isnan(fill()));
    EXPECT_EQ(fill(), 0);
}

}  // namespace
}  // namespace qf::endingtest
