/*
 * Runs the developer panel in an ImGui context of its own. Input calls only queue events; frame()
 * feeds them to ImGui, draws the overlays, builds the windows from the inspector, the time
 * control, the frame times and the reload error, and notes where the windows and items ended up.
 * draw() then sends the result to OpenGL, so it belongs after frame(). The functions that switch
 * to the panel's context put the previous one back before they return. Pointer positions come in
 * with y counted from the bottom and are flipped once to ImGui's top-left origin.
 */
#include "platform/tools/panel.hpp"

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>
#include <imgui_stdlib.h>
#ifdef QF_IMGUI_FREETYPE
#include <imgui_freetype.h>
#endif

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/kits/analytics.hpp"
#include "platform/kits/haptics.hpp"
#include "platform/render/gl.hpp"
#include "platform/scene/world.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/tools/dev_tools.hpp"
#include "platform/tools/hot_reload.hpp"
#include "platform/tools/panel_look.hpp"
#include "platform/tools/time_control.hpp"

namespace qf {

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// Indexed by stage, like kStageNames and the ms values of a frame, so the three must keep the same
// order.
constexpr ImU32 kStageColours[kFrameStages] = {
    IM_COL32(120, 200, 255, 255),  // input
    IM_COL32(90, 220, 120, 255),   // physics
    IM_COL32(255, 200, 60, 255),   // updates
    IM_COL32(230, 110, 230, 255),  // drawing
    IM_COL32(200, 200, 200, 255),  // the frame's end
};
constexpr const char* kStageNames[kFrameStages] = {"input", "physics", "updates", "drawing", "end"};

// The game's keys as ImGui's key map wants them: the index into KeysDown is the key's value.
void mapKeys(ImGuiIO& io) {
    // The navigation and editing keys, and the letters ImGui's text fields use for select all,
    // copy, cut, paste, undo and redo. Typed characters do not come this way but through text().
    const std::pair<ImGuiKey_, Key> keys[] = {
        {ImGuiKey_Tab, Key::Tab},
        {ImGuiKey_LeftArrow, Key::Left},
        {ImGuiKey_RightArrow, Key::Right},
        {ImGuiKey_UpArrow, Key::Up},
        {ImGuiKey_DownArrow, Key::Down},
        {ImGuiKey_PageUp, Key::PageUp},
        {ImGuiKey_PageDown, Key::PageDown},
        {ImGuiKey_Home, Key::Home},
        {ImGuiKey_End, Key::End},
        {ImGuiKey_Insert, Key::Insert},
        {ImGuiKey_Delete, Key::Delete},
        {ImGuiKey_Backspace, Key::Backspace},
        {ImGuiKey_Space, Key::Space},
        {ImGuiKey_Enter, Key::Enter},
        {ImGuiKey_Escape, Key::Escape},
        {ImGuiKey_KeyPadEnter, Key::KeypadEnter},
        {ImGuiKey_A, Key::A},
        {ImGuiKey_C, Key::C},
        {ImGuiKey_V, Key::V},
        {ImGuiKey_X, Key::X},
        {ImGuiKey_Y, Key::Y},
        {ImGuiKey_Z, Key::Z},
    };
    for (const auto& [imgui, key] : keys) io.KeyMap[imgui] = static_cast<int>(key);
}

bool inside(const ImVec2& p, float x, float y, float w, float h) {
    // The right and bottom edges are outside, so a point on the border of two touching rectangles
    // belongs to one of them.
    return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
}

}  // namespace

Panel::Panel(Inspector& inspector, TimeControl& time, const HotReload& reload, const FrameTimes& frames)
    : inspector_(inspector), time_(time), reload_(reload), frames_(frames) {
    // CreateContext() makes the new context current only when there was none, and GetIO() reads
    // the current one.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Nothing is written beside the game: a session starts with the panel as it was made.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // A slow software-drawn frame may stretch a double click over many frames.
    io.MouseDoubleClickTime = 0.5f;
    mapKeys(io);
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 3;
    ImGui::GetStyle().Colors[ImGuiCol_WindowBg].w = 0.9f;
    // Room for an ordinary frame up front, so that these lists seldom allocate while the panel
    // itself is showing allocation counts.
    events_.reserve(256);
    items_.reserve(64);
    windows_.reserve(8);
    ImGui::SetCurrentContext(previous);
}

Panel::~Panel() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    // The backend keeps its data in the current context, so it is shut down after the switch and
    // before the context is destroyed. Without a successful start in draw() there is nothing to
    // shut down.
    if (glReady_) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
    // If this context was itself the current one, it no longer exists and must not be made current
    // again.
    if (previous != context_) ImGui::SetCurrentContext(previous);
}

// ---- input ----

void Panel::pointerAt(Vec2 p) {
    Event e{Event::Kind::Pointer};
    e.x = p.x;
    // Uses the screen height of the last frame(), because the flip happens when the event is
    // queued.
    e.y = screen_.y - p.y;
    // Moves in a row collapse into the last.
    if (!events_.empty() && events_.back().kind == Event::Kind::Pointer)
        events_.back() = e;
    else
        events_.push_back(e);
}

void Panel::button(bool down) {
    Event e{Event::Kind::Button};
    e.down = down;
    events_.push_back(e);
}

void Panel::key(Key k, bool down) {
    Event e{Event::Kind::Key};
    e.key = k;
    e.down = down;
    events_.push_back(e);
}

void Panel::text(std::string_view utf8) {
    // Longer texts (an input method's) go in as pieces of a few bytes, split between characters.
    while (!utf8.empty()) {
        // Takes up to 7 bytes, then steps back while the next piece would begin with a
        // continuation byte. Six ASCII letters followed by a two-byte character make 8 bytes: the
        // first piece ends after the letters and the character goes whole into the second.
        std::size_t n = std::min<std::size_t>(utf8.size(), 7);
        while (n < utf8.size() && n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xc0) == 0x80) --n;
        // Malformed text made up of continuation bytes steps back to 0. Taking the bytes as they
        // are keeps the loop moving.
        if (n == 0) n = std::min<std::size_t>(utf8.size(), 7);
        Event e{Event::Kind::Text};
        std::memcpy(e.text, utf8.data(), n);
        events_.push_back(e);
        utf8.remove_prefix(n);
    }
}

void Panel::wheel(float notches) {
    Event e{Event::Kind::Wheel};
    e.x = notches;
    events_.push_back(e);
}

// Answers from the windows as the last frame() left them. An open popup claims the whole screen,
// so that a click beside it reaches ImGui and closes it instead of going to the game.
bool Panel::wantsPointer(Vec2 p) const {
    if (popupOpen_) return true;
    const ImVec2 at{p.x, screen_.y - p.y};
    return std::any_of(windows_.begin(), windows_.end(),
                       [&](const Rect& r) { return inside(at, r.x, r.y, r.width, r.height); });
}

bool Panel::showing() const {
    // A selection counts too, since its outline is drawn even with the window closed and the
    // switches off.
    return open || overlays.bodies || overlays.interface || overlays.route || overlays.graph ||
           !reload_.error().empty() || inspector_.selected();
}

// The waiting events up to the first one that would change a button or key changed already
// this frame: ImGui sees one state a frame, and would miss a press released before it looks.
void Panel::feed(float seconds) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = {screen_.x, screen_.y};
    // ImGui requires a time step above zero, so a frame without elapsed time passes as a sixtieth
    // of a second.
    io.DeltaTime = seconds > 0 ? seconds : 1.0f / 60;
    bool buttonChanged = false, typed = false;
    std::bitset<keyCount> keysChanged;
    std::size_t used = 0;
    for (; used < events_.size(); ++used) {
        const Event& e = events_[used];
        // Keys and clicks after typed text wait for the next frame, so the field has taken the
        // text before Enter applies it or a click moves on.
        if (typed && (e.kind == Event::Kind::Button || e.kind == Event::Kind::Key)) break;
        if (e.kind == Event::Kind::Button) {
            // A press and its release queued together are spread over two frames: this one sees
            // the button down, the next sees it up. Breaking out instead of skipping keeps the
            // events behind it in order.
            if (buttonChanged) break;
            io.MouseDown[0] = e.down;
            buttonChanged = true;
        } else if (e.kind == Event::Kind::Key) {
            const auto k = static_cast<std::size_t>(e.key);
            // Checked for each key separately, so different keys may change in the same frame
            // while a second change of the same key waits.
            if (keysChanged.test(k)) break;
            keysChanged.set(k);
            io.KeysDown[k] = e.down;
        } else if (e.kind == Event::Kind::Pointer) {
            // A move after this frame's press or release waits, so the press lands where it was made.
            if (buttonChanged) break;
            pointer_ = {e.x, e.y};
        } else if (e.kind == Event::Kind::Text) {
            io.AddInputCharactersUTF8(e.text);
            typed = true;
        } else {
            // Notches add up over the frame; ImGui resets the sum itself once the frame is done.
            io.MouseWheel += e.x;
        }
    }
    // Only the events that were taken go away. The rest stay at the front of the queue for the
    // next frame.
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(used));
    io.MousePos = {pointer_.x, pointer_.y};
    const auto held = [&](Key a, Key b) {
        return io.KeysDown[static_cast<int>(a)] || io.KeysDown[static_cast<int>(b)];
    };
    // Worked out anew from the key states, so that letting go of one Ctrl key while the other is
    // held keeps the modifier on.
    io.KeyCtrl = held(Key::LeftCtrl, Key::RightCtrl);
    io.KeyShift = held(Key::LeftShift, Key::RightShift);
    io.KeyAlt = held(Key::LeftAlt, Key::RightAlt);
}

// ---- the frame ----

void Panel::frame(World& world, Vec2 screen, float seconds) {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Happens once, on the first frame. A later change of the screen size does not rebuild the
    // font.
    if (!io.Fonts->IsBuilt()) {
        // Sized for the screen it opens on; the game's own font, where the system has it.
        const float size = std::clamp(screen.y / 60, 13.0f, 20.0f);
#ifdef QF_IMGUI_FREETYPE
        // Debian's library packs glyphs with the system's rectangle packer, whose layout its own
        // glyph builder does not share; the FreeType builder packs with it alone.
        io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
#endif
        std::error_code ec;
        // Looks for the file first because ImGui treats a missing font file as a programming error
        // and asserts. The error code keeps exists() from throwing.
        if (!std::filesystem::exists(kFont, ec) || !io.Fonts->AddFontFromFileTTF(kFont, size))
            io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Called for its side effect: it builds the atlas, which NewFrame() needs, without
        // touching OpenGL. The pixels themselves are not used here.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    screen_ = screen;
    // Has to come after screen_ is set, which it passes on as the display size, and before
    // NewFrame(), which reads the input.
    feed(seconds);
    ImGui::NewFrame();
    // Only the count goes back to zero. The items and their strings stay allocated for record() to
    // reuse.
    itemsUsed_ = 0;
    windows_.clear();

    // Notices a change wherever it came from, a click in the tree included, which shows up here
    // one frame later. The tree then opens down to the new selection, and a message about the old
    // one goes away.
    if (inspector_.selected() != shownSelection_) {
        shownSelection_ = inspector_.selected();
        revealSelection_ = true;
        problem_.clear();
    }
    // The background list lies under all the windows, so the pictures never cover the panel.
    pictures_.draw(*ImGui::GetBackgroundDrawList(), world, screen, {pointer_.x, pointer_.y}, overlays,
                   inspector_.selected());
    if (open)
        drawInspector(world);
    else if (overlays.graph) {
        ImGui::SetNextWindowPos({screen.x - 340, 8}, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize({330, 170}, ImGuiCond_FirstUseEver);
        if (ImGui::Begin("Frame times", &overlays.graph)) drawFrameTimes();
        // Must be read before End(), while this is still the current window.
        windows_.push_back(
            {ImGui::GetWindowPos().x, ImGui::GetWindowPos().y, ImGui::GetWindowSize().x, ImGui::GetWindowSize().y});
        ImGui::End();
    }
    drawReloadError();

    // With these two flags the name is ignored and a popup at any level counts.
    popupOpen_ = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    ImGui::Render();
    // True while a text field has the keyboard, and also while another item of the open inspector
    // is in use and ImGui claims the keys.
    typing_ = io.WantTextInput || (open && io.WantCaptureKeyboard && ImGui::IsAnyItemActive());
    ImGui::SetCurrentContext(previous);
}

void Panel::draw() {
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(context_);
    // Put off until the first draw because it needs a current OpenGL context, which the
    // constructor and frame() do without.
    if (!glReady_) {
#ifdef QF_GLES3
        glReady_ = ImGui_ImplOpenGL3_Init("#version 300 es");
#else
        glReady_ = ImGui_ImplOpenGL3_Init("#version 330 core");
#endif
    }
    if (glReady_) {
        // Creates the shaders and the font texture when they do not exist yet, so it has to come
        // before rendering.
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    ImGui::SetCurrentContext(previous);
}

// Notes the rectangle of the item submitted last under an id joined from the parts. It must be
// called right after that item, since the next one replaces the rectangle ImGui reports.
void Panel::record(std::string_view a, std::string_view b, std::string_view c, std::string_view d, std::string_view e) {
    // Grows only when a frame has more items than those before it. Assigning into an old entry
    // reuses its string's memory.
    if (itemsUsed_ == items_.size()) items_.emplace_back();
    Item& item = items_[itemsUsed_++];
    item.id.assign(a);
    for (std::string_view part : {b, c, d, e}) item.id.append(part);
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    item.x = min.x;
    item.y = min.y;
    item.width = max.x - min.x;
    item.height = max.y - min.y;
}

void Panel::recordWindow(std::string_view id) {
    // Takes an entry with the last item's rectangle, which is then overwritten by the window's.
    // The caller must have added the window to windows_ just before.
    record(id);
    const Rect& r = windows_.back();
    Item& item = items_[itemsUsed_ - 1];
    item.x = r.x;
    item.y = r.y;
    item.width = r.width;
    item.height = r.height;
}

// Writes each id with its x, y, width and height in pixels from the top-left. Entries beyond
// itemsUsed_ are left over from earlier frames and are not written.
void Panel::dumpItems(DataWriter& out) const {
    out.beginObject();
    for (std::size_t i = 0; i < itemsUsed_; ++i) {
        const Item& item = items_[i];
        out.key(item.id);
        out.beginArray();
        for (float v : {item.x, item.y, item.width, item.height}) out.value(static_cast<double>(v));
        out.endArray();
    }
    out.endObject();
}

// ---- the inspector window ----

void Panel::drawInspector(World& world) {
    ImGui::SetNextWindowPos({0, 0}, ImGuiCond_FirstUseEver);
    // At most 460 pixels wide, and 70 percent of a narrow screen: 500 pixels give 350. The
    // condition applies it only when the window first appears, so moving or resizing it by hand
    // lasts for the session.
    ImGui::SetNextWindowSize({std::min(screen_.x * 0.7f, 460.0f), screen_.y - 8}, ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Inspector", &open)) {
        drawButtons();
        if (ImGui::CollapsingHeader("Frame times", ImGuiTreeNodeFlags_DefaultOpen)) drawFrameTimes();
        if (ImGui::CollapsingHeader("Objects", ImGuiTreeNodeFlags_DefaultOpen)) drawTree(world);
        if (ImGui::CollapsingHeader("Selection", ImGuiTreeNodeFlags_DefaultOpen)) drawSelection(world);
        drawFacts();
    }
    // Outside the if because a collapsed window still has a title bar that takes clicks. End() too
    // is required whatever Begin() returned.
    windows_.push_back(
        {ImGui::GetWindowPos().x, ImGui::GetWindowPos().y, ImGui::GetWindowSize().x, ImGui::GetWindowSize().y});
    recordWindow("window:inspector");
    ImGui::End();
}

void Panel::drawButtons() {
    if (ImGui::Button(time_.paused() ? "Run" : "Pause")) time_.setPaused(!time_.paused());
    record("button:pause");
    ImGui::SameLine();
    if (ImGui::Button("Step")) {
        // Stepping a running game pauses it first, so that it stands still again after the step.
        if (!time_.paused()) time_.setPaused(true);
        time_.stepFrame();
    }
    record("button:step");
    ImGui::SameLine();
    if (ImGui::Button("Physics step")) {
        if (!time_.paused()) time_.setPaused(true);
        time_.stepPhysics();
    }
    ImGui::SameLine();
    if (ImGui::Button("Dump")) dumpAsked = true;
    record("button:dump");
    ImGui::SameLine();
    ImGui::Text("x%g", static_cast<double>(time_.scale()));

    ImGui::Checkbox("Colliders", &overlays.bodies);
    ImGui::SameLine();
    ImGui::Checkbox("Interface", &overlays.interface);
    ImGui::SameLine();
    ImGui::Checkbox("Route", &overlays.route);

    ImGui::Text("frame %lld", facts.frame);
    if (facts.replaying) {
        ImGui::SameLine();
        ImGui::Text("replay to %d%s", facts.timelineLastFrame, facts.frame > facts.timelineLastFrame ? " (done)" : "");
    }
    if (facts.recording) {
        ImGui::SameLine();
        ImGui::TextUnformatted("recording");
    }
}

// The last few seconds of frames, oldest on the left, each bar split by stage of the loop.
void Panel::drawFrameTimes() {
    const FrameTimes::Frame* last = frames_.last();
    if (last) {
        float total = 0;
        // The frame's length is the sum of its stages; no total is stored apart from them.
        for (float ms : last->ms) total += ms;
        ImGui::Text("last frame %.2f ms", static_cast<double>(total));
        ImGui::SameLine();
        if (facts.heapCounted)
            ImGui::Text("  allocations %lld", last->allocations);
        else
            ImGui::TextDisabled("  allocations not counted");
    }
    constexpr float kTopMs = 40;
    const float width = ImGui::GetContentRegionAvail().x, height = 70;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(origin, {origin.x + width, origin.y + height}, IM_COL32(0, 0, 0, 150));
    const float bar = width / FrameTimes::kFrames;
    for (int i = 0; i < frames_.count(); ++i) {
        const FrameTimes::Frame& f = frames_.at(i);
        // Keeps the newest frame at the right edge. While fewer than kFrames have been gathered,
        // the bars start further right and the left stays empty.
        const float x = origin.x + (FrameTimes::kFrames - frames_.count() + i) * bar;
        float bottom = origin.y + height;
        for (int s = 0; s < kFrameStages; ++s) {
            // The full height of 70 pixels stands for 40 ms, so 10 ms make 17.5 pixels. Stages
            // stack upwards, and what goes past the top is cut off there.
            const float h = std::min(f.ms[static_cast<std::size_t>(s)] / kTopMs * height, bottom - origin.y);
            if (h <= 0) continue;
            list.AddRectFilled({x, bottom - h}, {x + std::max(bar, 1.0f), bottom}, kStageColours[s]);
            bottom -= h;
        }
    }
    // Guide lines at the frame lengths of 60 and 30 frames a second.
    for (float ms : {16.7f, 33.3f}) {
        const float y = origin.y + height - ms / kTopMs * height;
        list.AddLine({origin.x, y}, {origin.x + width, y}, IM_COL32(255, 255, 255, 110));
    }
    // Drawing into the list does not move ImGui's cursor. This reserves the space, otherwise the
    // legend would be written over the bars.
    ImGui::Dummy({width, height});
    for (int s = 0; s < kFrameStages; ++s) {
        if (s) ImGui::SameLine();
        ImGui::TextColored(ImGui::ColorConvertU32ToFloat4(kStageColours[s]), "%s %.2f", kStageNames[s],
                           last ? static_cast<double>(last->ms[static_cast<std::size_t>(s)]) : 0.0);
    }
}

void Panel::drawTree(World& world) {
    ImGui::SetNextItemWidth(-1);
    ImGui::InputTextWithHint("##filter", "filter by name", &filter_);
    record("filter");
    // Fetched again on each frame, so the rows follow objects that appear, vanish or are renamed.
    inspector_.tree(filter_, rows_);
    ImGui::BeginChild("tree", {0, std::max(120.0f, ImGui::GetContentRegionAvail().y * 0.4f)}, true);
    // The chain of objects above the selection opens when it is newly selected.
    std::vector<SceneObject*>& chain = chain_;
    chain.clear();
    // The selection first, then its parents up to the root. On other frames the chain stays empty,
    // so nodes the user closes stay closed.
    if (revealSelection_)
        for (SceneObject* o = inspector_.selected(); o; o = o->parent()) chain.push_back(o);
    int openDepth = 0;  // rows deeper than this are inside a closed node
    int pushed = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Inspector::TreeRow& row = rows_[i];
        SceneObject* o = row.object.get();
        if (!o) continue;
        // The row's path, from its parent's: made anew it would cost an allocation a row a frame.
        pathLengths_.resize(static_cast<std::size_t>(row.depth) + 1);
        // Cuts the path back to the parent's, whose length was stored when its row went by. With
        // "/Car" of length 4 at depth 0, a row "Wheel" at depth 1 turns the path into "/Car/Wheel"
        // and stores 10. This relies on a parent's row coming before its children's.
        path_.resize(row.depth > 0 ? pathLengths_[static_cast<std::size_t>(row.depth) - 1] : 0);
        path_ += '/';
        path_ += o->name();
        pathLengths_[static_cast<std::size_t>(row.depth)] = path_.size();
        // Closes the nodes that ended before this row. It runs before a row can be skipped, and
        // pushed must match the open tree nodes because ImGui requires a TreePop for each node
        // that reported itself open.
        while (pushed > row.depth) {
            ImGui::TreePop();
            --pushed;
        }
        if (row.depth > openDepth) continue;
        // Judged by the next row and not by the object, so a node whose children were all filtered
        // out is shown as a leaf.
        const bool hasChildren = i + 1 < rows_.size() && rows_[i + 1].depth > row.depth;
        ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
        if (!hasChildren) flags |= ImGuiTreeNodeFlags_Leaf;
        if (o == inspector_.selected()) flags |= ImGuiTreeNodeFlags_Selected;
        // While a filter is typed the nodes are held open, as a match could otherwise hide inside
        // a closed one.
        if (!filter_.empty() && hasChildren) ImGui::SetNextItemOpen(true);
        // Skips the first entry, the selection itself: only the objects above it have to open for
        // it to be seen.
        if (hasChildren && std::find(chain.begin() + (chain.empty() ? 0 : 1), chain.end(), o) != chain.end())
            ImGui::SetNextItemOpen(true);
        if (!row.active) ImGui::PushStyleColor(ImGuiCol_Text, kDim);
        // Named by name inside its parent's node, so a node stays open across a reload that
        // makes new objects.
        const bool opened = ImGui::TreeNodeEx(o->name().c_str(), flags);
        if (!row.active) ImGui::PopStyleColor();
        // A click on the arrow opens or closes the node and leaves the selection alone.
        if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) inspector_.select(o);
        record("tree:", path_);
        if (revealSelection_ && o == inspector_.selected()) ImGui::SetScrollHereY();
        if (opened) {
            ++pushed;
            // Rows one level down are shown. After a closed node the limit is its own depth, so
            // the rows below it are skipped until one at that depth or higher comes.
            openDepth = row.depth + 1;
        } else {
            openDepth = row.depth;
        }
    }
    while (pushed-- > 0) ImGui::TreePop();
    // Cleared only here, so a selection made while the tree is folded away is still brought into
    // view when the tree is next drawn.
    revealSelection_ = false;
    ImGui::EndChild();
    (void)world;
}

void Panel::drawFacts() {
    if (facts.store && ImGui::CollapsingHeader("Store")) {
        for (const auto& [key, value] : facts.store->entries())
            ImGui::Text("%s = %lld", key.c_str(), static_cast<long long>(value));
    }
    if (facts.haptics && ImGui::CollapsingHeader("Haptics")) {
        const auto& played = *facts.haptics;
        // Only the last 12, oldest first: with 20 played it starts at 8. The comparison comes
        // before the subtraction because the size is unsigned and would wrap round on a shorter
        // list.
        for (std::size_t i = played.size() > 12 ? played.size() - 12 : 0; i < played.size(); ++i)
            ImGui::TextUnformatted(hapticName(played[i]).data());
    }
    if (facts.analytics && ImGui::CollapsingHeader("Analytics")) {
        const auto& events = *facts.analytics;
        for (std::size_t i = events.size() > 12 ? events.size() - 12 : 0; i < events.size(); ++i) {
            const AnalyticsEvent& e = events[i];
            if (e.kind == AnalyticsEvent::Kind::LevelStart)
                ImGui::Text("start %s", e.level.c_str());
            else
                ImGui::Text("end %s %s %g", e.level.c_str(), e.completed ? "won" : "lost",
                            static_cast<double>(e.score));
        }
    }
}

// The whole message of a refused reload: the file, the place in it and the problem.
void Panel::drawReloadError() {
    const std::string& error = reload_.error();
    if (error.empty()) return;
    ImGui::SetNextWindowPos({0, screen_.y * 0.62f}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({screen_.x, screen_.y * 0.2f}, ImGuiCond_FirstUseEver);
    ImGui::PushStyleColor(ImGuiCol_TitleBg, ImVec4{0.45f, 0.1f, 0.1f, 1});
    ImGui::PushStyleColor(ImGuiCol_TitleBgActive, ImVec4{0.6f, 0.15f, 0.15f, 1});
    if (ImGui::Begin("Reload refused")) {
        // The first ": " ends the file's part, which is shown on a line of its own. A message
        // without one is shown whole as the problem.
        const std::size_t split = error.find(": ");
        if (split != std::string::npos) {
            ImGui::TextColored(kDim, "file");
            ImGui::SameLine();
            ImGui::TextUnformatted(error.c_str(), error.c_str() + split);
        }
        ImGui::PushStyleColor(ImGuiCol_Text, kProblem);
        // Zero wraps at the window's right edge, so a long message stays readable.
        ImGui::PushTextWrapPos(0);
        ImGui::TextUnformatted(split == std::string::npos ? error.c_str() : error.c_str() + split + 2);
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
        ImGui::TextColored(kDim, "the game runs on with the scene as it was; the next save tries again");
    }
    windows_.push_back(
        {ImGui::GetWindowPos().x, ImGui::GetWindowPos().y, ImGui::GetWindowSize().x, ImGui::GetWindowSize().y});
    recordWindow("window:reload-error");
    ImGui::End();
    // Stands outside the if because both title colours were pushed before Begin(), whether or not
    // the window is collapsed.
    ImGui::PopStyleColor(2);
}

}  // namespace qf
