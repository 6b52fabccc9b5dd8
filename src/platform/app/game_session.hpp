#pragma once
// One running game: its engine (the services), the world, the project's scene library, the
// preference store, the input (from a timeline, a window, or code), the engine's systems and,
// when there is a display, the drawing. The app, benchmarks, soak runs and end-to-end tests
// all drive one of these, a frame a call.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/engine.hpp"
#include "platform/app/session_tools.hpp"
#include "platform/backend/backend.hpp"
#include "platform/data/scene_library.hpp"
#include "platform/input/input_state.hpp"
#include "platform/input/input_timeline.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/world.hpp"
#include "platform/store/preference_store.hpp"

namespace qf {

class EngineSystems;

struct SessionOptions {
    std::filesystem::path dataDir;  // the folder holding scenes/
    std::string scene;              // NAME, INDEX or FILE; empty: build index 0
    std::optional<InputTimeline> timeline;
    std::filesystem::path prefs;      // empty: a store that lives in memory only
    std::filesystem::path analytics;  // where analytics lines go; empty: memory only
    bool recordInput = false;
    Vec2 screenSize{540, 960};
    std::uint64_t seed = 1;       // of the game's random generator
    Backend* platform = nullptr;  // null: files, no sound, no vibration
    // Window events come from it and each frame is drawn into it, at the frame's drawing
    // moment; it must outlive the session. The screen size is then the display's.
    Display* display = nullptr;
    bool sound = false;  // open the platform's sound output
    // Frames take the platform clock's measured time (a window) instead of a fixed 1/60 s.
    bool realTime = false;
    // The level maker's tools (hot reload, time control, the inspector), made by the tools
    // build; none for players.
    MakeSessionTools makeTools = nullptr;
    std::string dumpFile;  // where the tools write a dump when asked (the run's --dump)
    // The preference file and the analytics lines are written by a thread of their own, so that
    // no frame waits for the disk (the app's choice; tests that read the files keep them inline).
    bool writeBehind = false;
};

// The data folder the game was built with, or $QUILLFEN_DATA.
std::filesystem::path defaultDataDir();

class GameSession {
public:
    // Loads the project and the first scene; throws DataError on bad data.
    explicit GameSession(SessionOptions options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // One frame: input, simulation, drawing, the store's write. Never blocks or sleeps: the
    // answer says how long the caller should wait before the next one.
    FrameResult step();
    void runFrame(float seconds = 1.0f / 60.0f);
    void runFrames(int count, float seconds = 1.0f / 60.0f);

    Engine& engine() { return engine_; }
    World& world() { return world_; }
    InputState& input() { return input_; }
    PreferenceStore& store() { return store_; }
    SceneLibrary& library() { return *library_; }
    // Set when the timeline named an element that is not there, or the window closed.
    const std::string& inputError() const;
    bool quitRequested() const;
    const InputTimeline& recordedInput() const;
    std::uint64_t seed() const { return options_.seed; }
    // Saves the store now if it holds unsaved changes, even after a failed save in play (the disk
    // may have room again). False when the changes could not be written; the error is logged.
    bool saveStore();
    // Waits until every change handed to the store's writer is written (a browser calls this
    // when the page is hidden or left). False when the changes could not be written.
    bool flushStore();
    // The state dump: objects, store, haptic patterns and analytics events.
    std::string dump() const;
    // Null unless the session was made with tools.
    SessionTools* tools() { return tools_.get(); }
    const SessionOptions& options() const { return options_; }
    Display* display() { return options_.display; }
    // Pumps the window's events without running a frame (a paused game still answers them).
    void pumpOnly();
    // Draws the world as it is now, when there is a display.
    void redraw();
    // Off, the frames run undrawn: a headless run after one picture draws only its frame.
    void setDrawing(bool on);

private:
    bool toolsFrame(float& seconds);
    void detachSystems();
    class InputSystem;
    class StoreSystem;
    class DrawingSystem;
    Engine engine_;  // first: the world and everything in it use its services
    SessionOptions options_;
    double lastStep_ = -1;
    double stepClock_ = 0;
    PreferenceStore store_;
    InputState input_;
    World world_;
    std::unique_ptr<SceneLibrary> library_;
    std::unique_ptr<InputSystem> inputSystem_;
    std::unique_ptr<EngineSystems> systems_;
    std::unique_ptr<StoreSystem> storeSystem_;
    std::unique_ptr<DrawingSystem> drawingSystem_;
    std::unique_ptr<SessionTools> tools_;
};

}  // namespace qf
