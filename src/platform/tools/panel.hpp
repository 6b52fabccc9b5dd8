#pragma once
// The inspector as a level maker sees it, drawn with Dear ImGui over the game: a window that
// moves and resizes, with the buttons of the time control and the pictures, the frame-time
// graph and the last frame's allocations, the object tree (collapsible, with a filter), and
// every field of the selection with the widget its kind asks for; the reload's error in a
// window of its own; the selection outlined in the picture. The window's input comes from
// the session's input events, so every platform drives it alike.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/keys.hpp"
#include "platform/math/vec.hpp"
#include "platform/tools/inspector.hpp"
#include "platform/tools/overlays.hpp"

struct ImGuiContext;

namespace qf {

class DataWriter;
class FrameTimes;
class HotReload;
class PreferenceStore;
class TimeControl;
struct AnalyticsEvent;
enum class HapticPattern;

// What the panel shows beside the inspector's own model.
struct PanelFacts {
    const PreferenceStore* store = nullptr;
    const std::vector<HapticPattern>* haptics = nullptr;
    const std::vector<AnalyticsEvent>* analytics = nullptr;
    bool replaying = false, recording = false;
    int timelineLastFrame = -1;  // of the replayed timeline
    long long frame = 0;
    bool heapCounted = false;  // the allocation count is real (the tools build counts them)
};

class Panel {
public:
    Panel(Inspector& inspector, TimeControl& time, const HotReload& reload, const FrameTimes& frames);
    ~Panel();
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    bool open = false;  // the inspector window; the pictures and the error show without it
    OverlaySwitches overlays;
    PanelFacts facts;

    // Input, in screen pixels with the origin at the bottom-left, as the session gets it.
    // Events wait for the next frame, where each button and key changes at most once, so a
    // press and a release between two frames still count as a click.
    void pointerAt(Vec2 position);
    void button(bool down);
    void key(Key key, bool down);
    void text(std::string_view utf8);
    void wheel(float notches);

    // Whether a press at this place belongs to the panel (as of the last frame drawn).
    bool wantsPointer(Vec2 position) const;
    // Whether a text field has the keys.
    bool typing() const { return typing_; }
    // Anything to show: the inspector, a picture, the reload's error.
    bool showing() const;

    // One frame of the panel: builds what it shows (no GL), then draw() sends it to GL.
    void frame(World& world, Vec2 screen, float seconds);
    void draw();

    Vec2 screen() const { return screen_; }
    // Set by a press of the dump button, cleared by whoever writes the dump.
    bool dumpAsked = false;
    // The places of the panel's widgets in the last frame (window pixels, from the top-left),
    // for scripts that drive the window.
    void dumpItems(DataWriter& out) const;

private:
    struct Event {
        enum class Kind : uint8_t { Pointer, Button, Key, Text, Wheel } kind;
        float x = 0, y = 0;
        Key key = Key::None;
        bool down = false;
        char text[8] = {};
    };
    struct Item {
        std::string id;
        float x = 0, y = 0, width = 0, height = 0;
    };
    void feed(float seconds);
    void drawInspector(World& world);
    void drawButtons();
    void drawFrameTimes();
    void drawTree(World& world);
    void drawSelection(World& world);
    void drawComponent(Component& component, int index);
    void drawField(Live& target, const FieldInfo& field, std::string_view type);
    void drawFacts();
    void drawReloadError();
    // Records the last widget's place under the parts' names, joined.
    void record(std::string_view a, std::string_view b = {}, std::string_view c = {}, std::string_view d = {},
                std::string_view e = {});
    // Records the window just drawn.
    void recordWindow(std::string_view id);
    void setField(Live& target, const FieldInfo& field, std::string_view text);

    Inspector& inspector_;
    TimeControl& time_;
    const HotReload& reload_;
    const FrameTimes& frames_;
    Overlays pictures_;
    ImGuiContext* context_ = nullptr;
    bool glReady_ = false;
    Vec2 screen_{0, 0};
    std::vector<Event> events_;
    Vec2 pointer_{-1, -1};  // top-left origin
    bool typing_ = false;
    bool popupOpen_ = false;
    struct Rect {
        float x, y, width, height;
    };
    std::vector<Rect> windows_;  // of the last frame
    std::vector<Item> items_;
    std::size_t itemsUsed_ = 0;

    std::string filter_;
    std::vector<Inspector::TreeRow> rows_, pickRows_;
    std::vector<SceneObject*> chain_;
    std::string path_;
    std::vector<std::size_t> pathLengths_;
    SceneObject* shownSelection_ = nullptr;  // compared only: a new selection is brought into view
    bool revealSelection_ = false;
    std::string problem_;  // the last refused edit
    std::string problemField_;
    std::string text_, scratch_, label_;
    char format_[16] = {};
};

}  // namespace qf
