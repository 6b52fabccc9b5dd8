// The settings panel: buttons grow in and shrink away by a fixed step per frame.
#include "flow_fixture.hpp"

#include "flow/config_button.hpp"
#include "flow/configbtn.hpp"

namespace qf::flowtest {
namespace {

class ConfigButtonTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        library->loadSceneText(R"({"objects": [{"name": "Panel",
            "components": [{"type": "ConfigButton", "fields": {"buttons": ["/Panel/A", "/Panel/B"]}}],
            "children": [
              {"name": "A", "active": false, "components": [{"type": "Configbtn"}]},
              {"name": "B", "active": false, "components": [{"type": "Configbtn"}]}]}]})",
                               "panel.json");
        panel = world->find("/Panel")->component<ConfigButton>();
        a = world->find("/Panel/A");
        b = world->find("/Panel/B");
        frame();
    }
    // The scale of both buttons after each of the next frames; -1 once a button is hidden.
    std::vector<float> scales(int frameCount) {
        std::vector<float> out;
        for (int i = 0; i < frameCount; ++i) {
            frame();
            EXPECT_EQ(a->activeSelf(), b->activeSelf());
            EXPECT_EQ(a->localScale().x, b->localScale().x);
            out.push_back(a->activeSelf() ? a->localScale().x : -1);
        }
        return out;
    }
    static void expectNear(const std::vector<float>& got, const std::vector<float>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << "frame " << i + 1;
    }

    ConfigButton* panel = nullptr;
    SceneObject* a = nullptr;
    SceneObject* b = nullptr;
};

TEST_F(ConfigButtonTest, OpenCloseAndOpenAgain) {
    panel->ToggleConfig();
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(a->localScale(), (Vec3{0, 0, 0}));  // reset when shown
    // The first opening keeps the starting ratio of 1: full size at once.
    expectNear(scales(2), {1, 1});

    panel->CloseConfig();
    expectNear(scales(6), {0.8f, 0.6f, 0.4f, 0.2f, -1, -1});

    // Closed before, so it grows back over five frames.
    panel->ToggleConfig();
    expectNear(scales(6), {0.2f, 0.4f, 0.6f, 0.8f, 1, 1});
    EXPECT_FALSE(a->component<Configbtn>()->grow);
}

TEST_F(ConfigButtonTest, ClosingAClosedPanelChangesNothingVisible) {
    panel->CloseConfig();
    expectNear(scales(3), {-1, -1, -1});
    EXPECT_FALSE(panel->isOpen());
}

TEST_F(ConfigButtonTest, TogglingTwiceInOneFrameShrinksTheButtonsAway) {
    panel->ToggleConfig();
    frame();
    panel->CloseConfig();
    frames(5);
    panel->ToggleConfig();
    panel->ToggleConfig();
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FALSE(panel->isOpen());
    expectNear(scales(2), {-1, -1});
}

TEST_F(ConfigButtonTest, APageSwitchClosesThePanelOfTheBaseInterface) {
    dropWorld();
    makeWorld();
    start();
    tap("/Base/Canvas/MenuUI/SettingsButton");
    SceneObject* sound = find("Canvas/MenuUI/Settings/SoundButton");
    ASSERT_TRUE(sound->activeSelf());
    frames(5);
    EXPECT_NEAR(sound->localScale().x, 1, 1e-4f);
    game().PlayAgain();
    frames(4);
    EXPECT_TRUE(sound->activeSelf());
    frame();
    EXPECT_FALSE(sound->activeSelf());
}

}  // namespace
}  // namespace qf::flowtest
