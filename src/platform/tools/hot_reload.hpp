#pragma once
// Reloads the running scene when one of its files (the scene, its templates, its assets)
// changes on disk. The new files are loaded on trial first: a file that fails keeps the old
// scene running and its message stays until the next change. Progress lives in the store
// and in the objects kept across scenes, so the level goes on at the same number.
#include <string>

#include "platform/tools/file_watch.hpp"

namespace qf {

class SceneLibrary;
class World;

class HotReload {
public:
    HotReload(World& world, SceneLibrary& library) : world_(world), library_(library) {}

    // Looks at the files once `interval` seconds of real time have passed since the last
    // look (0: every call); reloads between frames when one changed. True on a reload.
    bool poll(double now, double interval = 1.0);
    // Tries the current scene's files now, changed or not.
    bool reload();

    // The last failed load's message (file, place, problem); empty after a good one.
    const std::string& error() const { return error_; }
    int reloads() const { return reloads_; }
    const FileWatch& watch() const { return watch_; }

private:
    void follow();

    World& world_;
    SceneLibrary& library_;
    FileWatch watch_;
    double lastLook_ = -1e300;
    int watchedScene_ = -2;
    std::string watchedName_;
    std::string error_;
    int reloads_ = 0;
};

}  // namespace qf
