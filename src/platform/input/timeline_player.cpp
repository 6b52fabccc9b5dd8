/*
 * Feeds a stored timeline into an input feed frame by frame, and in the other direction writes
 * live input down as a timeline. Replayed events arrive through the same feed calls as live ones.
 * The recorder stamps events with the frame number set last, so that must be set before the
 * frame's input comes in.
 */
#include "platform/input/timeline_player.hpp"

#include <utility>

#include "platform/kits/quote.hpp"

namespace qf {

TimelinePlayer::TimelinePlayer(const InputTimeline& timeline, PositionResolver resolver)
    : timeline_(&timeline), resolver_(std::move(resolver)) {}

std::optional<std::string> TimelinePlayer::feedFrame(int frame, InputFeed& feed) const {
    using Kind = TimelineEvent::Kind;
    for (const TimelineEvent& event : timeline_->eventsAt(frame)) {
        Vec2 pos = event.pos;
        if ((event.kind == Kind::TouchDown || event.kind == Kind::TouchMove) && !event.path.empty()) {
            // Without a resolver every path counts as not found; calling an empty std::function
            // would throw.
            std::optional<Vec2> resolved = resolver_ ? resolver_(event.path) : std::nullopt;
            if (!resolved) {
                // Events earlier in this frame have already reached the feed by now.
                return timeline_->sourceName() + ":" + std::to_string(event.line) + ": no interface element at " +
                       quoteText(event.path, 120);
            }
            pos = *resolved;
        }
        switch (event.kind) {
            case Kind::TouchDown:
                feed.touchDown(pos);
                break;
            case Kind::TouchMove:
                feed.touchMove(pos);
                break;
            case Kind::TouchUp:
                feed.touchUp();
                break;
            case Kind::KeyDown:
                feed.keyDown(event.key);
                break;
            case Kind::KeyUp:
                feed.keyUp(event.key);
                break;
        }
    }
    return std::nullopt;
}

void TimelineRecorder::touchDown(Vec2 position) {
    target_->touchDown(position);
    timeline_.record(frame_, TimelineEvent::touchDown(position));
    // Remembered here too, so a move to the very point just pressed adds no event.
    lastPosition_ = position;
}

void TimelineRecorder::touchMove(Vec2 position) {
    target_->touchMove(position);
    // The target has already been given the move; only the recording skips it.
    if (lastPosition_ && lastPosition_->x == position.x && lastPosition_->y == position.y) return;
    lastPosition_ = position;
    timeline_.recordMove(frame_, position);
}

void TimelineRecorder::touchUp() {
    target_->touchUp();
    timeline_.record(frame_, TimelineEvent::touchUp());
}

void TimelineRecorder::keyDown(Key key) {
    target_->keyDown(key);
    timeline_.record(frame_, TimelineEvent::keyDown(key));
}

void TimelineRecorder::keyUp(Key key) {
    target_->keyUp(key);
    timeline_.record(frame_, TimelineEvent::keyUp(key));
}

}  // namespace qf
