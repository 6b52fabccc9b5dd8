/*
 * Turns text into a frame-ordered list of input events and back again. Parsing cuts the text into
 * lines, drops comments and hands the rest to a line reader, which fills one event or returns a
 * problem; the first problem empties the list and ends the parse. Recording appends the same kind
 * of events without text. Looking up a frame is a binary search, so both ways in must keep frames
 * from going backwards.
 */
#include "platform/input/input_timeline.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/kits/quote.hpp"
#include "platform/kits/regular_file.hpp"
#include "platform/math/float_text.hpp"

namespace qf {

namespace {

using Kind = TimelineEvent::Kind;

// Read in both directions: parseLine() finds the kind by its text, timelineKindName() the text by
// its kind. A new kind needs a row here and a case in the switches of parseLine() and format().
constexpr std::array<std::pair<Kind, std::string_view>, 5> kindNames = {{
    {Kind::TouchDown, "touch-down"},
    {Kind::TouchMove, "touch-move"},
    {Kind::TouchUp, "touch-up"},
    {Kind::KeyDown, "key-down"},
    {Kind::KeyUp, "key-up"},
}};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

/// Takes the next whitespace-separated token off the front of `rest`.
std::string_view nextToken(std::string_view& rest) {
    rest = trim(rest);
    std::size_t end = 0;
    while (end < rest.size() && !isSpace(rest[end])) ++end;
    std::string_view token = rest.substr(0, end);
    // Trimming the remainder too lets callers use rest.empty() as the test for extra text: "12
    // key-up A " yields "12" and leaves "key-up A".
    rest = trim(rest.substr(end));
    return token;
}

bool parseCoordinate(std::string_view token, float& out) {
    const char* last = token.data() + token.size();
    auto [ptr, ec] = floatFromChars(token.data(), last, out);
    // The whole token must be used up, so a number with trailing letters fails, and infinities and
    // NaN are refused even if the conversion accepts them.
    return ec == std::errc{} && ptr == last && std::isfinite(out);
}

void appendNumber(std::string& out, float value) {
    std::array<char, 32> buffer{};
    auto [ptr, ec] = floatToChars(buffer.data(), buffer.data() + buffer.size(), value);
    assert(ec == std::errc{});
    out.append(buffer.data(), ptr);
}

/// Reads one non-comment line into `event`; returns the problem, or an empty string.
std::string parseLine(std::string_view content, TimelineEvent& event) {
    std::string_view rest = content;
    std::string_view frameToken = nextToken(rest);
    int frame = -1;
    auto [ptr, ec] = std::from_chars(frameToken.data(), frameToken.data() + frameToken.size(), frame);
    if (ec == std::errc::result_out_of_range) return "frame number " + quoteText(frameToken) + " is too large";
    // from_chars() stops at the first character it cannot use, so "12a" is caught by the pointer
    // test; "-5" converts well and is caught by frame < 0.
    if (ec != std::errc{} || ptr != frameToken.data() + frameToken.size() || frame < 0) {
        return "expected a non-negative frame number, got " + quoteText(frameToken);
    }
    event.frame = frame;

    std::string_view kindToken = nextToken(rest);
    if (kindToken.empty()) return "expected an event after the frame number";
    auto kind = std::find_if(kindNames.begin(), kindNames.end(), [&](const auto& k) { return k.second == kindToken; });
    if (kind == kindNames.end()) {
        return "unknown event " + quoteText(kindToken) +
               " (expected touch-down, touch-move, touch-up, key-down or key-up)";
    }
    event.kind = kind->first;
    std::string name(kind->second);

    switch (event.kind) {
        case Kind::TouchDown:
        case Kind::TouchMove: {
            // A path takes all that is left instead of one token, so "5 touch-down @Menu/Play
            // Button" gives "Menu/Play Button".
            if (!rest.empty() && rest.front() == '@') {
                std::string_view path = trim(rest.substr(1));
                if (path.empty()) return name + ": expected a path after '@'";
                event.path = std::string(path);
                return {};
            }
            std::string_view xToken = nextToken(rest);
            std::string_view yToken = nextToken(rest);
            // Testing Y alone also covers a missing X, because nextToken() returns an empty token
            // once rest is empty. Text still left means a third value.
            if (yToken.empty() || !rest.empty()) return name + ": expected X Y or @PATH";
            if (!parseCoordinate(xToken, event.pos.x)) return name + ": X " + quoteText(xToken) + " is not a number";
            if (!parseCoordinate(yToken, event.pos.y)) return name + ": Y " + quoteText(yToken) + " is not a number";
            return {};
        }
        case Kind::TouchUp:
            if (!rest.empty()) return "touch-up takes nothing after it, got " + quoteText(rest);
            return {};
        case Kind::KeyDown:
        case Kind::KeyUp: {
            std::string_view keyToken = nextToken(rest);
            if (keyToken.empty()) return name + ": expected a key name";
            if (!rest.empty()) return name + ": expected one key name, got " + quoteText(rest) + " after it";
            std::optional<Key> key = keyFromName(keyToken);
            if (!key) return "unknown key " + quoteText(keyToken);
            event.key = *key;
            return {};
        }
    }
    return {};
}

}  // namespace

std::string_view timelineKindName(TimelineEvent::Kind kind) {
    for (const auto& [k, name] : kindNames) {
        if (k == kind) return name;
    }
    return "unknown";
}

TimelineResult InputTimeline::parse(std::string_view text, std::string_view fileName) {
    TimelineResult result;
    result.timeline.sourceName_ = std::string(fileName);
    // Moves result out, so parse() must return right after calling it. Events read before the bad
    // line are dropped; a failed result carries no partial timeline.
    auto fail = [&](int line, const std::string& problem) {
        result.timeline.events_.clear();
        result.error = std::string(fileName) + ":" + std::to_string(line) + ": " + problem;
        return std::move(result);
    };

    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // The last line may lack a newline. npos + 1 wraps to 0, so without this test the same
        // text would be read again for ever.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);

        std::string_view content = trim(line.substr(0, line.find('#')));
        // Skipped lines were already counted above, so reported line numbers match the file.
        if (content.empty()) continue;

        TimelineEvent event;
        event.line = lineNumber;
        if (std::string problem = parseLine(content, event); !problem.empty()) return fail(lineNumber, problem);
        // This is -1 while nothing has been read, so a first event at frame 0 passes. Equal frames
        // are allowed and keep their text order.
        int previous = result.timeline.lastFrame();
        if (event.frame < previous) {
            return fail(lineNumber, "frame numbers must not go backwards (" + std::to_string(event.frame) + " after " +
                                        std::to_string(previous) + ")");
        }
        result.timeline.events_.push_back(std::move(event));
    }
    return result;
}

TimelineResult InputTimeline::loadFile(const std::string& path) {
    // Far above an hour of recorded play; a FIFO or a device is refused rather than waited on.
    constexpr std::size_t maxBytes = std::size_t{64} << 20;
    RegularFileText read = readRegularFile(path, maxBytes, "an input timeline");
    if (!read.ok()) {
        TimelineResult result;
        result.error = path + ": " + read.error;
        return result;
    }
    return parse(read.text, path);
}

std::string InputTimeline::format() const {
    std::string out;
    for (const TimelineEvent& event : events_) {
        out += std::to_string(event.frame);
        out += ' ';
        out += timelineKindName(event.kind);
        switch (event.kind) {
            case Kind::TouchDown:
            case Kind::TouchMove:
                out += ' ';
                if (!event.path.empty()) {
                    out += '@';
                    out += event.path;
                } else {
                    appendNumber(out, event.pos.x);
                    out += ' ';
                    appendNumber(out, event.pos.y);
                }
                break;
            case Kind::TouchUp:
                break;
            case Kind::KeyDown:
            case Kind::KeyUp:
                out += ' ';
                out += keyName(event.key);
                break;
        }
        out += '\n';
    }
    return out;
}

// Overwrites the frame the event came with, as the TimelineEvent factories leave it at 0. With
// NDEBUG the assert is gone and the order rests on the caller alone.
void InputTimeline::record(int frame, TimelineEvent event) {
    assert(frame >= 0 && frame >= lastFrame() && "timeline events must be recorded in frame order");
    event.frame = frame;
    events_.push_back(std::move(event));
}

void InputTimeline::recordMove(int frame, Vec2 position) {
    // Only the last event is examined, so a move, a key-down and another move in one frame stay
    // three events. A move to a path is not updated, because its pos is unused.
    if (!events_.empty() && events_.back().frame == frame && events_.back().kind == Kind::TouchMove &&
        events_.back().path.empty()) {
        events_.back().pos = position;
        return;
    }
    record(frame, TimelineEvent::touchMove(position));
}

std::span<const TimelineEvent> InputTimeline::eventsAt(int frame) const {
    // With frames 0, 4, 4, 7, asking for 4 finds indexes 1 and 3, a span of two; asking for 5
    // finds 3 twice, an empty span. The span points into events_, so adding an event may
    // invalidate it.
    auto first = std::lower_bound(events_.begin(), events_.end(), frame,
                                  [](const TimelineEvent& e, int f) { return e.frame < f; });
    auto last =
        std::upper_bound(first, events_.end(), frame, [](int f, const TimelineEvent& e) { return f < e.frame; });
    // Pointer and size: the browser build's C++ library has no iterator-pair constructor.
    return {events_.data() + (first - events_.begin()), static_cast<std::size_t>(last - first)};
}

}  // namespace qf
