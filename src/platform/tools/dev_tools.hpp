#pragma once
// The level maker's tools of one session: hot reload, the time control, the inspector panel
// and the pictures over play. Only the tools build has them.
#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/app/session_tools.hpp"
#include "platform/backend/input_feed.hpp"
#include "platform/scene/world.hpp"
#include "platform/tools/hot_reload.hpp"
#include "platform/tools/inspector.hpp"
#include "platform/tools/panel.hpp"
#include "platform/tools/time_control.hpp"

namespace qf {

class GameSession;

// Times of the stages of the last few seconds of frames, and heap allocations of each.
class FrameTimes final : public FrameStageClock {
public:
    static constexpr int kFrames = 300;  // five seconds at 60 frames a second
    struct Frame {
        std::array<float, kFrameStages> ms{};
        long long allocations = 0;
    };
    void stageBegins(FrameStage stage) override;
    void frameEnds() override;
    int count() const { return count_; }
    // The i-th frame kept, oldest first.
    const Frame& at(int i) const { return frames_[static_cast<std::size_t>((next_ - count_ + i + kFrames) % kFrames)]; }
    const Frame* last() const { return count_ ? &at(count_ - 1) : nullptr; }

private:
    using Clock = std::chrono::steady_clock;
    std::array<Frame, kFrames> frames_{};
    Frame current_;
    int next_ = 0, count_ = 0;
    int stage_ = -1;
    Clock::time_point stageStart_{};
    long long allocationsAtStart_ = 0;
};

class DevTools final : public SessionTools, private InputFeed {
public:
    explicit DevTools(GameSession& session);
    ~DevTools() override;

    std::optional<float> nextFrame(float seconds, double now) override;
    InputFeed& inputThrough(InputFeed& next) override {
        next_ = &next;
        return *this;
    }
    void frameDone() override;
    void drawOver(Renderer&, Vec2) override {}
    void drawOnTop(int width, int height) override;
    void dumpTo(DataWriter& out) const override;

    // The keys of a window: F1 the inspector, F2 pause, F3 one frame, F4 one physics step,
    // F5 and F6 halve and double the time scale, F7 to F10 the pictures, F12 writes the dump.
    void readKeys(const InputState& input);

    HotReload reload;
    Inspector inspector;
    TimeControl time;
    FrameTimes frameTimes;
    Panel panel;

private:
    void touchDown(Vec2 position) override;
    void touchMove(Vec2 position) override;
    void touchUp() override;
    void keyDown(Key key) override;
    void keyUp(Key key) override;
    void fingersDown(int count) override;
    void pointerMove(Vec2 position) override;
    void textTyped(std::string_view text) override;
    void wheel(float notches) override;
    void writeDump();

    GameSession& session_;
    InputFeed* next_ = nullptr;
    bool touchKept_ = false;  // the touch went down on the tools: its moves and lift are theirs
    std::chrono::steady_clock::time_point lastDrawn_{};
    std::bitset<keyCount> keysKept_;
};

std::unique_ptr<SessionTools> makeDevTools(GameSession& session);

}  // namespace qf
