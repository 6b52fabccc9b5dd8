#pragma once
// A world with the project's settings, physics and the interface, a memory-only store and
// recording haptics, into which a test loads a small scene written as text. The scene always
// starts with a game manager and its player at /Game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "../support/game_world_fixture.hpp"
#include "ending/register.hpp"
#include "flow/game_manager.hpp"
#include "flow/player.hpp"
#include "flow/register.hpp"
#include "platform/input/input_state.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/text.hpp"

namespace qf::endingtest {

inline constexpr float frameTime = testing_support::kFrameTime;

// The game manager with its player and the texts it writes.
inline constexpr std::string_view kGame = R"(
  {"name": "Game", "components": [
    {"type": "Player"},
    {"type": "GameManager", "fields": {"player": "/Game:Player", "coinsText": "/Game/Coins:Text",
                                       "levelEndingCoins": "/Game/Multiplied:Text", "highscore": "/Game/Best:Text",
                                       "NewHighScore": "/Game/NewBest"}}],
   "children": [{"name": "Coins", "components": [{"type": "Text"}]},
                {"name": "Multiplied", "components": [{"type": "Text"}]},
                {"name": "Best", "components": [{"type": "Text"}]},
                {"name": "NewBest", "active": false}]})";

class EndingTest : public testing_support::GameWorldTest {
protected:
    void registerOwnTypes() override { registerEndingTypes(); }

    // Loads the game manager and the given objects (a comma-separated list of entries).
    void load(std::string_view objects) { library->loadSceneText(sceneText(objects), "test.json"); }
    static std::string sceneText(std::string_view objects) {
        std::string text = R"({"name": "test", "objects": [)";
        text += kGame;
        if (!objects.empty()) text += ",";
        text += objects;
        text += "]}";
        return text;
    }
    // The loader's message for a scene it refuses, or "" when it loads.
    std::string refusal(std::string_view objects) {
        return refusalOf([&] { load(objects); });
    }

    void frames(int count, bool held = false) {
        for (int i = 0; i < count; ++i) {
            input.beginFrame();
            if (held && !input.pointerHeld()) input.touchDown({540, 900});
            if (!held && input.pointerHeld()) input.touchUp();
            input.endFeed(frameTime);
            world.runFrame(frameTime);
        }
    }
    // From the first frame's main menu into play.
    void play() {
        frames(1);
        game().StartGame();
    }

    GameManager& game() { return *world.instance<GameManager>(); }
    Player& player() { return *game().player; }
    std::string text(std::string_view path) { return get<Text>(path).text(); }
};

}  // namespace qf::endingtest
