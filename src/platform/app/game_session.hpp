#pragma once
// One running game without any window: the world, the project's scene library, the
// preference store, the input (from a timeline, a window, or code) and the engine's
// systems. The app, benchmarks, soak runs and end-to-end tests all drive one of these.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/data/scene_library.hpp"
#include "platform/input/input_state.hpp"
#include "platform/input/input_timeline.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/world.hpp"
#include "platform/store/preference_store.hpp"

namespace qf {

class EngineSystems;
class Presenter;

struct SessionOptions {
    std::filesystem::path dataDir;     // the folder holding scenes/
    std::string scene;                 // NAME, INDEX or FILE; empty: build index 0
    std::optional<InputTimeline> timeline;
    std::filesystem::path prefs;       // empty: a store that lives in memory only
    bool recordInput = false;
    Vec2 screenSize{540, 960};
    Presenter* presenter = nullptr;    // window events come from it when set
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

    void runFrame(float seconds = 1.0f / 60.0f);
    void runFrames(int count, float seconds = 1.0f / 60.0f);

    World& world() { return world_; }
    InputState& input() { return input_; }
    PreferenceStore& store() { return store_; }
    SceneLibrary& library() { return *library_; }
    // Set when the timeline named an element that is not there, or the window closed.
    const std::string& inputError() const;
    bool quitRequested() const;
    const InputTimeline& recordedInput() const;
    // Saves the store now if it holds unsaved changes, even after a failed save in play (the disk
    // may have room again). False when the changes could not be written; the error is logged.
    bool saveStore();
    // The state dump: objects, store, haptic patterns and analytics events.
    std::string dump() const;

private:
    class InputSystem;
    class StoreSystem;
    PreferenceStore store_;
    InputState input_;
    World world_;
    std::unique_ptr<SceneLibrary> library_;
    std::unique_ptr<InputSystem> inputSystem_;
    std::unique_ptr<EngineSystems> engine_;
    std::unique_ptr<StoreSystem> storeSystem_;
};

}  // namespace qf
