#pragma once
// A world with the project's settings, physics and the interface, into which a test loads a
// small scene written as text; the scene always starts with a game manager at /Game.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "../support/game_world_fixture.hpp"
#include "characters/register.hpp"
#include "flow/game_manager.hpp"
#include "platform/input/input_state.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/world.hpp"

namespace qf::chartest {

inline constexpr float frameTime = testing_support::kFrameTime;

class CharactersTest : public testing_support::GameWorldTest {
protected:
    void registerOwnTypes() override { registerCharactersTypes(); }

    void load(std::string_view objects) {
        std::string text = R"({"name": "test", "objects": [{"name": "Game", "components": [{"type": "Player"},
            {"type": "GameManager", "fields": {"player": "/Game:Player"}}]})";
        if (!objects.empty()) text += ",";
        text += objects;
        text += "]}";
        library->loadSceneText(text, "test.json");
    }
    std::string refusal(std::string_view objects) {
        return refusalOf([&] { load(objects); });
    }

    // One frame; `feed` may add input events between the frame's start and its close.
    template <class Feed>
    void frame(Feed&& feed) {
        input.beginFrame();
        feed(input);
        input.endFeed(frameTime);
        world.runFrame(frameTime);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame([](InputState&) {});
    }
    void play() {
        frames(1);
        world.instance<GameManager>()->StartGame();
    }
};

}  // namespace qf::chartest
