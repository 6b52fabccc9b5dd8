#pragma once
// A world with the engine and feedback types registered, advanced at 60 frames a second.
#include <gtest/gtest.h>

#include "feedback/register.hpp"
#include "platform/app/engine_systems.hpp"
#include "platform/render/render_components.hpp"
#include "platform/input/input_state.hpp"
#include "platform/scene/world.hpp"

namespace qf::feedbacktest {

inline constexpr float frameTime = 1.0f / 60.0f;

class FeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerEngineTypes();
        registerRenderTypes();
        registerFeedbackTypes();
        world.setInput(&input);
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            input.beginFrame();
            input.endFeed(frameTime);
            world.runFrame(frameTime);
        }
    }

    InputState input;
    World world;
};

}  // namespace qf::feedbacktest
