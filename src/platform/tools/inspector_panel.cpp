/*
 * Lays the inspector out as a stack of text boxes from the top of the screen down and tests clicks
 * against those same boxes. Each layout rebuilds them from the inspector, the time control, the
 * overlays and the facts; draw and click then use what the last layout left, so a box's index
 * refers to the tree and field rows of that layout. A click can set the focus, and the focus
 * decides whether typed keys change the filter, change a field's text or go back to the caller.
 */
#include "platform/math/float_text.hpp"
#include "platform/tools/inspector_panel.hpp"

#include <algorithm>
#include <charconv>

#include "platform/scene/data_value.hpp"
#include "platform/kits/analytics.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/tools/time_control.hpp"

namespace qf {

namespace {

constexpr Color kBackground{0.06f, 0.07f, 0.10f, 0.84f};
constexpr Color kButton{0.20f, 0.23f, 0.30f, 1};
constexpr Color kButtonOn{0.16f, 0.45f, 0.78f, 1};
constexpr Color kSelected{0.16f, 0.36f, 0.62f, 0.9f};
constexpr Color kEditing{0.45f, 0.36f, 0.08f, 0.95f};
constexpr Color kHeader{0.13f, 0.15f, 0.20f, 1};
constexpr Color kDim{0.55f, 0.58f, 0.63f, 1};
constexpr Color kTitle{0.62f, 0.82f, 1.0f, 1};
constexpr Color kProblem{1.0f, 0.45f, 0.40f, 1};

// The longest 64-bit value takes 20 characters with its sign, so the buffer cannot run out and the
// error code needs no look.
void appendNumber(std::string& s, long long v) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    s.append(buffer, end);
}

// The right and top edges count as outside, so a point on the border of two touching boxes belongs
// to just one.
bool inside(const ScreenRect& r, Vec2 p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

}  // namespace

// Returns 0 for a key that types nothing here. Letters and digits are found by their distance from
// Key::A and Key::Digit0, so these must stay consecutive in Key: shift with Key::C gives 'A' + 2 =
// 'C'. Shift leaves digits, comma, period and slash as they are.
char typedCharacter(Key key, bool shift) {
    const int k = static_cast<int>(key);
    if (k >= static_cast<int>(Key::A) && k <= static_cast<int>(Key::Z))
        return static_cast<char>((shift ? 'A' : 'a') + (k - static_cast<int>(Key::A)));
    if (k >= static_cast<int>(Key::Digit0) && k <= static_cast<int>(Key::Digit9))
        return static_cast<char>('0' + (k - static_cast<int>(Key::Digit0)));
    switch (key) {
    case Key::Space: return ' ';
    case Key::Minus: return shift ? '_' : '-';
    case Key::Equals: return shift ? '+' : '=';
    case Key::Comma: return ',';
    case Key::Period: return '.';
    case Key::Slash: return '/';
    default: return 0;
    }
}

// Puts a box of full width under the previous one and lowers top_. As y grows upwards, a height of
// 20 at top_ 720 covers 700 to 720 and leaves top_ at 700. A reused box still holds last frame's
// content, so its fields are written afresh. Use the reference before the next add, which may grow
// boxes_ and move it.
InspectorPanel::Box& InspectorPanel::add(float height, Action action, int index) {
    if (used_ == boxes_.size()) boxes_.emplace_back();
    Box& b = boxes_[used_++];
    b.rect = {0, top_ - height, width_, height};
    b.fill = {0, 0, 0, 0};
    b.text.clear();
    b.ink = {0.92f, 0.93f, 0.95f, 1};
    b.indent = rowHeight_ * 0.3f;
    b.action = action;
    b.index = index;
    top_ -= height;
    return b;
}

void InspectorPanel::addLine(std::string_view text, Color ink, Action action, int index) {
    Box& b = add(rowHeight_, action, index);
    b.text.assign(text);
    b.ink = ink;
}

InspectorPanel::Box& InspectorPanel::addTitle(Action up, Action down) {
    const Action pages[] = {up, down};
    for (int i = 0; i < 2; ++i) {
        Box& b = add(rowHeight_, pages[i]);
        // With rows 20 high the buttons begin 64 and 32 from the right edge and are 30 wide; the
        // title ends 66 from it, so gaps of 2 remain.
        b.rect.x = width_ - rowHeight_ * (3.2f - 1.6f * i);
        b.rect.width = rowHeight_ * 1.5f;
        b.fill = kButton;
        b.text = i == 0 ? "<" : ">";
        // Gives the height back, so that the buttons and the title share one row.
        top_ += rowHeight_;
    }
    // Added last, so the reference stays good while the caller writes its text.
    Box& title = add(rowHeight_);
    title.rect.width = width_ - rowHeight_ * 3.3f;
    title.fill = kHeader;
    title.ink = kTitle;
    return title;
}

void InspectorPanel::layout(Vec2 screen, const PanelFacts& facts) {
    used_ = 0;
    // A screen of 1920 by 1080 gets rows about 23.5 high and a panel about 493 wide. The row
    // height stops at 16 below and 30 above, and on a narrow screen the width is held to 62
    // percent.
    rowHeight_ = std::clamp(screen.y / 46, 16.0f, 30.0f);
    width_ = std::min(screen.x * 0.62f, rowHeight_ * 21);
    top_ = screen.y;

    // The buttons, for touch screens as much as for the keys F2, F3 and F7 to F10.
    const Action actions[] = {Action::Pause, Action::Step, Action::Bodies, Action::Interface, Action::Route, Action::Graph};
    // actions, labels and on are read with the same index, so a button must have the same place in
    // all three.
    const char* labels[] = {time_.paused() ? "run" : "pause", "step", "bodies", "ui", "route", "graph"};
    const bool on[] = {time_.paused(), false, overlays_.bodies, overlays_.interface, overlays_.route, overlays_.graph};
    const float buttonWidth = width_ / 6;
    for (int i = 0; i < 6; ++i) {
        Box& b = add(rowHeight_ * 1.4f, actions[i]);
        b.rect.x = i * buttonWidth + 1;
        b.rect.width = buttonWidth - 2;
        b.fill = on[i] ? kButtonOn : kButton;
        b.text = labels[i];
        if (i < 5) top_ += b.rect.height;  // one row
    }

    Box& status = add(rowHeight_);
    status.ink = kTitle;
    status.text = "frame ";
    appendNumber(status.text, facts.frame);
    char scale[16];
    status.text += "  x";
    status.text.append(scale, floatToChars(scale, scale + sizeof scale, time_.scale()).ptr);
    if (facts.replaying) {
        status.text += "  replay to ";
        appendNumber(status.text, facts.timelineLastFrame);
        if (facts.frame > facts.timelineLastFrame) status.text += " (done)";
    }
    if (facts.recording) status.text += "  recording";

    Box& filter = add(rowHeight_, Action::Filter);
    filter.fill = focus_ == Focus::Filter ? kEditing : kHeader;
    filter.text = "find: ";
    filter.text += filter_;
    // 6 is the length of "find: ". With "door" typed and cursor_ at 2, the box reads "find:
    // do|or".
    if (focus_ == Focus::Filter) filter.text.insert(6 + cursor_, 1, '|');

    // The rest of the height goes to the tree and the fields, after what the facts need.
    const int total = static_cast<int>(screen.y / rowHeight_);
    // On a screen 600 high a row is 16, so total is 37, lists 17, the tree gets 7 rows and the
    // fields 10. The lower bounds keep both lists usable on short screens.
    const int lists = std::max(8, total - 20);
    const int treeRows = std::max(4, lists * 45 / 100);
    layoutTree(treeRows);
    layoutFields(std::max(4, lists - treeRows));
    layoutFacts(facts);

    // top_ is now the lower edge of the last box, so the background and covers reach exactly as
    // far as the content.
    area_ = {0, top_, width_, screen.y - top_};
}

void InspectorPanel::layoutTree(int rows) {
    inspector_.tree(filter_, tree_);
    SceneObject* selected = inspector_.selected();
    // Scrolls only when the selection has changed; doing it each frame would pull the list back
    // whenever the user pages away.
    if (selected != shownSelection_) {
        // A selection made in the picture comes into view.
        shownSelection_ = selected;
        // The selected row lands mid-list: row 25 with 10 rows shown makes treeFirst_ 20.
        for (int i = 0; i < static_cast<int>(tree_.size()); ++i)
            if (tree_[i].object.get() == selected && (i < treeFirst_ || i >= treeFirst_ + rows)) treeFirst_ = std::max(0, i - rows / 2);
    }
    treeRows_ = rows;
    // The tree can shrink between frames, through the filter or the game. The clamp leaves at
    // least its last row in view and gives 0 for an empty tree.
    treeFirst_ = std::clamp(treeFirst_, 0, std::max(0, static_cast<int>(tree_.size()) - 1));

    Box& header = addTitle(Action::TreeUp, Action::TreeDown);
    header.text = "objects ";
    const int count = static_cast<int>(tree_.size());
    const int last = std::min(count, treeFirst_ + rows);
    // Counts from 1 for the reader: treeFirst_ 20 with 10 rows and 25 objects reads "21-25 of 25",
    // an empty tree "0-0 of 0".
    appendNumber(header.text, count ? treeFirst_ + 1 : 0);
    header.text += '-';
    appendNumber(header.text, last);
    header.text += " of ";
    appendNumber(header.text, count);

    for (int i = treeFirst_; i < last; ++i) {
        const Inspector::TreeRow& row = tree_[i];
        Box& b = add(rowHeight_, Action::Row, i);
        // The box is added before this test, so a row without an object stays blank and the rows
        // below keep their places.
        if (!row.object) continue;
        b.text.assign(row.object->name());
        b.indent += row.depth * rowHeight_ * 0.7f;
        b.ink = row.active ? Color{0.92f, 0.93f, 0.95f, 1} : kDim;
        if (row.object.get() == selected) b.fill = kSelected;
    }
}

void InspectorPanel::layoutFields(int rows) {
    SceneObject* selected = inspector_.selected();
    if (selected) inspector_.fields(fields_);
    else fields_.clear();
    fieldRows_ = rows;
    fieldsFirst_ = std::clamp(fieldsFirst_, 0, std::max(0, static_cast<int>(fields_.size()) - 1));

    Box& header = addTitle(Action::FieldsUp, Action::FieldsDown);
    if (selected) selected->appendPath(header.text);
    else header.text = "click an object";

    const int last = std::min(static_cast<int>(fields_.size()), fieldsFirst_ + rows);
    for (int i = fieldsFirst_; i < last; ++i) {
        const Inspector::FieldRow& f = fields_[i];
        // Matched by label and not by row, so the text being typed stays with its field when the
        // list scrolls.
        const bool editing = focus_ == Focus::Field && f.label == editLabel_;
        Box& label = add(rowHeight_, Action::Field, i);
        label.text = f.label;
        label.ink = f.editable ? Color{0.80f, 0.84f, 0.90f, 1} : kDim;
        label.rect.width = width_ * 0.5f;
        if (editing) label.fill = kEditing;
        // Raises top_ again, so the value lands beside its label. Both halves carry the same
        // action and index, and a click on either one edits the field.
        top_ += rowHeight_;
        Box& value = add(rowHeight_, Action::Field, i);
        value.rect.x = width_ * 0.5f;
        value.rect.width = width_ * 0.5f;
        value.ink = f.editable ? Color{1, 1, 1, 1} : kDim;
        if (editing) {
            value.fill = kEditing;
            value.text = edit_;
            // The caret goes into the box's copy, so edit_ stays as typed.
            value.text.insert(cursor_, 1, '|');
        } else {
            value.text = f.value;
        }
    }
    if (!problem_.empty()) addLine(problem_, kProblem);
}

void InspectorPanel::layoutFacts(const PanelFacts& facts) {
    if (facts.store) {
        addLine("store", kTitle);
        constexpr int kShown = 6;
        int n = 0;
        for (const auto& [key, value] : facts.store->entries()) {
            // A larger store leaves n at 7, which the test after the loop takes as the sign that
            // entries were left out; with 10 entries the line says "... 4 more".
            if (++n > kShown) break;
            Box& b = add(rowHeight_);
            b.text = key;
            b.text += " = ";
            appendNumber(b.text, value);
        }
        if (n > kShown) {
            Box& more = add(rowHeight_);
            more.ink = kDim;
            more.text = "... ";
            appendNumber(more.text, static_cast<long long>(facts.store->entries().size()) - kShown);
            more.text += " more";
        }
    }

    if (facts.haptics) {
        const auto& played = *facts.haptics;
        Box& haptics = add(rowHeight_);
        haptics.text = "haptics:";
        // Shows the last six: with 9 played it starts at 3. The size is compared before
        // subtracting because it is unsigned and would wrap for fewer than six.
        for (std::size_t i = played.size() > 6 ? played.size() - 6 : 0; i < played.size(); ++i) {
            haptics.text += ' ';
            haptics.text += hapticName(played[i]);
        }
    }

    if (facts.analytics) addLine("analytics", kTitle);
    // Without analytics the count is 0, so the loop does not reach the null pointer.
    const std::size_t events = facts.analytics ? facts.analytics->size() : 0;
    for (std::size_t i = events > 3 ? events - 3 : 0; i < events; ++i) {
        const AnalyticsEvent& e = (*facts.analytics)[i];
        Box& b = add(rowHeight_);
        b.text = e.kind == AnalyticsEvent::Kind::LevelStart ? "start " : "end ";
        b.text += e.level;
        if (e.kind == AnalyticsEvent::Kind::LevelEnd) {
            b.text += e.completed ? " won " : " lost ";
            appendNumber(b.text, static_cast<long long>(e.score));
        }
    }

    // The reload's message, a line per line of it and at most four.
    std::string_view error = facts.reloadError ? std::string_view(*facts.reloadError) : std::string_view{};
    for (int line = 0; line < 4 && !error.empty(); ++line) {
        const std::size_t end = error.find('\n');
        // On the last line end is npos, so substr takes all that remains and error becomes empty,
        // which ends the loop.
        addLine(error.substr(0, end), kProblem);
        error = end == std::string_view::npos ? std::string_view{} : error.substr(end + 1);
    }
}

bool InspectorPanel::covers(Vec2 pixel) const { return used_ > 0 && inside(area_, pixel); }

// Returns whether the panel takes the click, not whether anything happened: a plain text line
// takes it too, so it does not reach the game behind.
bool InspectorPanel::click(Vec2 pixel) {
    if (!covers(pixel)) return false;
    // The search stops at used_, since boxes past it are leftovers of a fuller frame.
    const auto hit = std::find_if(boxes_.begin(), boxes_.begin() + static_cast<std::ptrdiff_t>(used_),
                                  [&](const Box& b) { return b.action != Action::None && inside(b.rect, pixel); });
    if (hit == boxes_.begin() + static_cast<std::ptrdiff_t>(used_)) return true;
    const Action action = hit->action;
    const int index = hit->index;
    // A click on another control ends the typing and leaves an unfinished field text unapplied. A
    // click on a field row keeps the focus, because the Field case must still see which field is
    // being edited.
    if (action != Action::Field || focus_ != Focus::Field) focus_ = Focus::None;
    switch (action) {
    case Action::Pause: time_.setPaused(!time_.paused()); break;
    case Action::Step:
        // Unlike F3, the button also pauses a running game.
        if (!time_.paused()) time_.setPaused(true);
        time_.stepFrame();
        break;
    case Action::Bodies: overlays_.bodies = !overlays_.bodies; break;
    case Action::Interface: overlays_.interface = !overlays_.interface; break;
    case Action::Route: overlays_.route = !overlays_.route; break;
    case Action::Graph: overlays_.graph = !overlays_.graph; break;
    case Action::Filter:
        focus_ = Focus::Filter;
        cursor_ = filter_.size();
        break;
    case Action::TreeUp: treeFirst_ = std::max(0, treeFirst_ - treeRows_); break;
    case Action::TreeDown:
        // Stays put when no further page exists: 25 objects in pages of 10 go 0, 10, 20 and stop,
        // as 30 is not below 25.
        if (treeFirst_ + treeRows_ < static_cast<int>(tree_.size())) treeFirst_ += treeRows_;
        break;
    case Action::Row:
        if (index < static_cast<int>(tree_.size())) {
            inspector_.select(tree_[index].object.get());
            // Marks the selection as already shown; otherwise the next layout could scroll the
            // list under the user's pointer.
            shownSelection_ = inspector_.selected();
            fieldsFirst_ = 0;
            problem_.clear();
        }
        break;
    case Action::FieldsUp: fieldsFirst_ = std::max(0, fieldsFirst_ - fieldRows_); break;
    case Action::FieldsDown:
        if (fieldsFirst_ + fieldRows_ < static_cast<int>(fields_.size())) fieldsFirst_ += fieldRows_;
        break;
    case Action::Field: {
        if (index >= static_cast<int>(fields_.size())) break;
        const Inspector::FieldRow& f = fields_[index];
        if (!f.editable) break;
        if (focus_ == Focus::Field && editLabel_ == f.label) break;  // keeps the text typed so far
        if (f.value == "true" || f.value == "false") {
            // A flag flips at once.
            focus_ = Focus::None;
            // apply reads its label and text from these two members, so a flip fills them just as
            // typing would.
            editLabel_ = f.label;
            edit_ = f.value == "true" ? "false" : "true";
            apply();
            break;
        }
        focus_ = Focus::Field;
        editLabel_ = f.label;
        edit_ = f.value;
        cursor_ = edit_.size();
        break;
    }
    case Action::None: break;
    }
    return true;
}

// A refused text keeps its focus and stays in edit_, so the user can correct it and press Enter
// again; the message appears under the fields until it is cleared.
void InspectorPanel::apply() {
    try {
        inspector_.edit(editLabel_, edit_);
        problem_.clear();
        focus_ = Focus::None;
    } catch (const DataError& e) {
        problem_ = editLabel_ + ": " + e.what();
    }
}

bool InspectorPanel::key(Key key, bool shift) {
    // Without a focus the key is not taken, and the caller passes it on.
    if (focus_ == Focus::None) return false;
    std::string& text = editedText();
    // cursor_ serves both the filter and the field text. The bound matters because string's insert
    // and erase throw for a position past the end.
    cursor_ = std::min(cursor_, text.size());
    switch (key) {
    case Key::Enter:
        // The filter needs no applying, as each layout reads it while it is typed; Enter only ends
        // the typing.
        if (focus_ == Focus::Field) apply();
        else focus_ = Focus::None;
        return true;
    case Key::Escape:
        // A field's typed text is dropped without reaching the object, while the filter stays as
        // typed.
        focus_ = Focus::None;
        problem_.clear();
        return true;
    case Key::Backspace:
        if (cursor_ > 0) text.erase(--cursor_, 1);
        return true;
    case Key::Delete:
        if (cursor_ < text.size()) text.erase(cursor_, 1);
        return true;
    case Key::Left: cursor_ = cursor_ > 0 ? cursor_ - 1 : 0; return true;
    case Key::Right: cursor_ = std::min(text.size(), cursor_ + 1); return true;
    case Key::Home: cursor_ = 0; return true;
    case Key::End: cursor_ = text.size(); return true;
    default: break;
    }
    // The new character goes in at the caret, which then moves behind it.
    if (const char c = typedCharacter(key, shift)) text.insert(cursor_++, 1, c);
    // Every other key is the panel's too while typing, so the game does not move under it.
    return true;
}

void InspectorPanel::draw(Renderer& renderer) const {
    if (used_ == 0) return;
    renderer.drawRect(area_, kBackground);
    const float textSize = rowHeight_ * 0.68f;
    for (std::size_t i = 0; i < used_; ++i) {
        const Box& b = boxes_[i];
        if (b.fill.a > 0) renderer.drawRect(b.rect, b.fill);
        if (b.text.empty()) continue;
        // Long texts are cut at their box.
        const bool cut = renderer.measureText(b.text, textSize).x + b.indent > b.rect.width;
        if (cut) renderer.setInterfaceClip(&b.rect);
        // Buttons are centred; tree rows, fields, the filter and plain lines start at their
        // indent.
        const bool centred = b.action != Action::None && b.action != Action::Row && b.action != Action::Field &&
                             b.action != Action::Filter;
        const Vec2 at{centred ? b.rect.x + b.rect.width / 2 : b.rect.x + b.indent, b.rect.y + b.rect.height / 2};
        renderer.drawText(b.text, at, textSize, b.ink, {centred ? HAlign::Center : HAlign::Left, VAlign::Middle});
        // Reset at once, so that the clip of this box does not cut the next one.
        if (cut) renderer.setInterfaceClip(nullptr);
    }
}

}  // namespace qf
