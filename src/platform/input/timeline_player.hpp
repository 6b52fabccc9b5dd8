#pragma once

#include "platform/backend/input_feed.hpp"
#include "platform/input/input_timeline.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qf {

/// Finds the screen centre of the interface element at a scene path; nothing if there is none.
using PositionResolver = std::function<std::optional<Vec2>(std::string_view path)>;

/// Replays a timeline: feeds the events of one frame at a time into an input feed.
/// The caller opens and closes the frame on the input state around feedFrame().
class TimelinePlayer {
public:
    /// The timeline must outlive the player.
    TimelinePlayer(const InputTimeline& timeline, PositionResolver resolver);

    /// Feeds every event of `frame`. On an event whose path cannot be resolved, stops there and
    /// returns "file:line: problem"; nothing is returned on success.
    [[nodiscard]] std::optional<std::string> feedFrame(int frame, InputFeed& feed) const;

    /// True once every event lies before `frame`.
    bool finishedBefore(int frame) const { return timeline_->lastFrame() < frame; }

private:
    const InputTimeline* timeline_;
    PositionResolver resolver_;
};

/// Sits between an input source and its target: forwards every call and writes it down,
/// so a played session can be saved as a timeline and replayed.
class TimelineRecorder final : public InputFeed {
public:
    explicit TimelineRecorder(InputFeed& target) : target_(&target) {}

    /// Frame number given to the calls that follow; must not go backwards.
    void setFrame(int frame) { frame_ = frame; }

    void touchDown(Vec2 position) override;
    void touchMove(Vec2 position) override;
    void touchUp() override;
    void keyDown(Key key) override;
    void keyUp(Key key) override;

    const InputTimeline& timeline() const { return timeline_; }

private:
    InputFeed* target_;
    InputTimeline timeline_;
    int frame_ = 0;
    std::optional<Vec2> lastPosition_;  ///< position written last, to skip moves that go nowhere
};

}  // namespace qf
