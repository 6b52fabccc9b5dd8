#pragma once

#include "platform/backend/keys.hpp"
#include "platform/math/vec.hpp"

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qf {

/// One line of an input timeline.
struct TimelineEvent {
    enum class Kind { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp };

    int frame = 0;
    Kind kind = Kind::TouchUp;
    Vec2 pos{0.f, 0.f};  ///< screen pixels, origin bottom-left; unused when path is set
    std::string path;    ///< scene path of an interface element whose centre is meant; may be empty
    Key key = Key::None;
    int line = 0;  ///< source line, 0 for recorded events

    static TimelineEvent touchDown(Vec2 p) { return {0, Kind::TouchDown, p, {}, Key::None, 0}; }
    static TimelineEvent touchDownAt(std::string scenePath) {
        return {0, Kind::TouchDown, {0.f, 0.f}, std::move(scenePath), Key::None, 0};
    }
    static TimelineEvent touchMove(Vec2 p) { return {0, Kind::TouchMove, p, {}, Key::None, 0}; }
    static TimelineEvent touchMoveTo(std::string scenePath) {
        return {0, Kind::TouchMove, {0.f, 0.f}, std::move(scenePath), Key::None, 0};
    }
    static TimelineEvent touchUp() { return {0, Kind::TouchUp, {0.f, 0.f}, {}, Key::None, 0}; }
    static TimelineEvent keyDown(Key k) { return {0, Kind::KeyDown, {0.f, 0.f}, {}, k, 0}; }
    static TimelineEvent keyUp(Key k) { return {0, Kind::KeyUp, {0.f, 0.f}, {}, k, 0}; }
};

struct TimelineResult;

/// A scripted or recorded list of input events, ordered by frame.
///
/// Text form, one event a line, '#' starts a comment:
///   FRAME touch-down X Y | FRAME touch-down @PATH | FRAME touch-move X Y | FRAME touch-move @PATH
///   FRAME touch-up | FRAME key-down KEY | FRAME key-up KEY
/// A path runs to the end of the line, so element names may contain spaces.
class InputTimeline {
public:
    /// Reads the text form; fileName only labels error messages ("name:line: problem").
    static TimelineResult parse(std::string_view text, std::string_view fileName);
    static TimelineResult loadFile(const std::string& path);

    /// The text form; parse(format()) gives the same events.
    std::string format() const;

    /// Appends an event at the given frame, which must not be earlier than the last one.
    void record(int frame, TimelineEvent event);
    /// Appends a touch-move, or updates the previous event when it is a touch-move of the same
    /// frame: only where the pointer ends up within a frame matters.
    void recordMove(int frame, Vec2 position);

    /// The events of one frame, in order; empty if there are none. Does not allocate.
    std::span<const TimelineEvent> eventsAt(int frame) const;
    std::span<const TimelineEvent> events() const { return events_; }
    bool empty() const { return events_.empty(); }
    /// Frame of the last event, -1 when empty.
    int lastFrame() const { return events_.empty() ? -1 : events_.back().frame; }
    /// The file name given to parse() or loadFile(), for messages about single events.
    const std::string& sourceName() const { return sourceName_; }

private:
    std::vector<TimelineEvent> events_;
    std::string sourceName_;
};

/// Outcome of reading a timeline: the timeline, or a message naming the file, line and problem.
struct TimelineResult {
    InputTimeline timeline;
    std::string error;  ///< empty on success

    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

/// The timeline name of an event kind: "touch-down", "key-up", ...
std::string_view timelineKindName(TimelineEvent::Kind kind);

}  // namespace qf
