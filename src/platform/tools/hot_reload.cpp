#include "platform/tools/hot_reload.hpp"

#include "platform/data/scene_library.hpp"
#include "platform/kits/log.hpp"

namespace qf {

// The game changes scenes on its own: the watch follows whichever is loaded.
void HotReload::follow() {
    watchedScene_ = world_.activeSceneIndex();
    watchedName_ = world_.sceneName();
    watch_.watch(library_.sceneFiles());
}

bool HotReload::poll(double now, double interval) {
    if (world_.activeSceneIndex() != watchedScene_ || world_.sceneName() != watchedName_) follow();
    if (now - lastLook_ < interval) return false;
    lastLook_ = now;
    return watch_.changed() && reload();
}

bool HotReload::reload() {
    const int index = world_.activeSceneIndex();
    if (index < 0) {
        error_ = "only scenes of the build list reload in place";
        return false;
    }
    const std::string& file = library_.settings().buildScenes.at(static_cast<std::size_t>(index));
    try {
        library_.checkSceneFile(file);
    } catch (const DataError& e) {
        error_ = e.what();
        logError(std::string("reload: ") + error_);
        return false;
    }
    library_.forgetFiles();
    try {
        world_.loadScene(index);
        error_.clear();
    } catch (const DataError& e) {
        // Changed again between the trial and the load: the next change tries again.
        error_ = e.what();
        logError(std::string("reload: ") + error_);
    }
    library_.releaseForgotten();
    follow();
    ++reloads_;
    return error_.empty();
}

}  // namespace qf
