#pragma once
// The inspector as drawn over the game: a column of boxes (buttons, the object tree, the
// selection's fields, the store, the last haptic patterns and analytics events, the reload
// error) laid out for a screen size, hit by clicks and typed into. Laying out and hitting
// need no GL, so they are tested alone; draw() sends the boxes to the renderer.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/keys.hpp"
#include "platform/math/color.hpp"
#include "platform/render/renderer.hpp"
#include "platform/tools/inspector.hpp"

namespace qf {

class PreferenceStore;
class TimeControl;
struct AnalyticsEvent;
enum class HapticPattern;

// What the overlays show; the panel's buttons switch them.
struct OverlaySwitches {
    bool bodies = false;     // colliders, triggers and contact points
    bool interface = false;  // interface rectangles and the element under the pointer
    bool route = false;      // the path follower's route
    bool graph = false;      // frame times
};

// What the panel shows beside the inspector's own model.
struct PanelFacts {
    const PreferenceStore* store = nullptr;
    const std::vector<HapticPattern>* haptics = nullptr;
    const std::vector<AnalyticsEvent>* analytics = nullptr;
    const std::string* reloadError = nullptr;
    bool replaying = false, recording = false;
    int timelineLastFrame = -1;  // of the replayed timeline
    long long frame = 0;
};

class InspectorPanel {
public:
    enum class Action : unsigned char {
        None, Pause, Step, Bodies, Interface, Route, Graph, Filter, TreeUp, TreeDown, Row,
        FieldsUp, FieldsDown, Field
    };
    struct Box {
        ScreenRect rect;
        Color fill{0, 0, 0, 0};  // transparent: text only
        std::string text;
        Color ink{0.92f, 0.93f, 0.95f, 1};
        float indent = 0;        // pixels before the text
        Action action = Action::None;
        int index = -1;          // the row of the tree or of the fields
    };

    InspectorPanel(Inspector& inspector, TimeControl& time, OverlaySwitches& overlays)
        : inspector_(inspector), time_(time), overlays_(overlays) {}

    // Rebuilds the boxes for this screen (pixels, origin bottom-left) from the live state.
    void layout(Vec2 screen, const PanelFacts& facts);
    std::span<const Box> boxes() const { return {boxes_.data(), used_}; }
    // The part of the screen the panel covers, as of the last layout.
    ScreenRect area() const { return area_; }
    bool covers(Vec2 pixel) const;

    // A click at a pixel of the last layout: selects a tree row, toggles a flag field, starts
    // editing another field or the filter, pages, or presses a button. False outside the panel.
    bool click(Vec2 pixel);
    // A key while typing: characters, Backspace, Delete, Left, Right, Home, End; Enter applies
    // an edit, Escape stops typing. False when not typing (the key is the game's).
    bool key(Key key, bool shift);
    bool typing() const { return focus_ != Focus::None; }

    const std::string& filter() const { return filter_; }
    // The last refused edit's problem; empty after a good one.
    const std::string& problem() const { return problem_; }

    void draw(Renderer& renderer) const;

private:
    enum class Focus : unsigned char { None, Filter, Field };
    Box& add(float height, Action action = Action::None, int index = -1);
    // A title row with paging buttons at its right end.
    Box& addTitle(Action up, Action down);
    void addLine(std::string_view text, Color ink, Action action = Action::None, int index = -1);
    void layoutTree(int rows);
    void layoutFields(int rows);
    void layoutFacts(const PanelFacts& facts);
    std::string& editedText() { return focus_ == Focus::Filter ? filter_ : edit_; }
    void apply();

    Inspector& inspector_;
    TimeControl& time_;
    OverlaySwitches& overlays_;

    std::vector<Box> boxes_;
    std::size_t used_ = 0;
    ScreenRect area_;
    float rowHeight_ = 20, width_ = 300, top_ = 0;

    std::vector<Inspector::TreeRow> tree_;
    std::vector<Inspector::FieldRow> fields_;
    int treeFirst_ = 0, fieldsFirst_ = 0;
    int treeRows_ = 0, fieldRows_ = 0;
    SceneObject* shownSelection_ = nullptr;  // compared only, to bring a new selection into view

    Focus focus_ = Focus::None;
    std::string filter_;
    std::string edit_;
    std::string editLabel_;
    std::size_t cursor_ = 0;
    std::string problem_;
    std::string scratch_;
};

// The character a key types, or 0.
char typedCharacter(Key key, bool shift);

}  // namespace qf
