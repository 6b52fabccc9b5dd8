#pragma once
// Scene, template and asset files: loading them into a world, caching templates and
// assets, and the build list. Bad data stops the load with one DataError whose message
// names the file, the place in it and the problem; nothing of a failed file stays in the
// world.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/project_settings.hpp"
#include "platform/scene/asset.hpp"
#include "platform/scene/world.hpp"

namespace qf {

// Levels of objects one hierarchy may have when built from data: the walks over a
// hierarchy recurse, so data may not nest objects without bound.
inline constexpr int kMaxObjectDepth = 100;
// Components one object may have from data (the busiest shipped object has 11): each drawn
// renderer on an object costs the frame, thousands of them seconds.
inline constexpr std::size_t kMaxComponentsPerObject = 64;

class FileContext;

class SceneLibrary {
public:
    // Files are named relative to dataRoot (the folder that holds scenes/); a template,
    // asset or build-list scene outside it is refused.
    SceneLibrary(World& world, ProjectSettings settings, std::filesystem::path dataRoot);
    ~SceneLibrary();

    const ProjectSettings& settings() const { return settings_; }
    const std::filesystem::path& dataRoot() const { return root_; }

    // Makes this library the world's scene builder for the build list.
    void attach();
    // Loads one scene file into the world, in bulk, so every component is created and
    // enabled before any reaches its first frame.
    void loadSceneFile(std::string_view file);
    // NAME (a build-list file's stem), INDEX, or FILE: the build index, or -1 for a file
    // outside the build list (then sceneFile is set).
    int resolveScene(std::string_view arg, std::string& sceneFile) const;

    SceneObject& templateFile(std::string_view file);
    Asset& assetFile(std::string_view file);
    // Parses a scene from text; used by tests and fuzzing.
    void loadSceneText(std::string_view text, std::string_view fileName);

    // For reloading a scene whose files changed on disk. The files of the scene file loaded
    // last: itself and every template and asset it uses, directly or through others.
    std::vector<std::filesystem::path> sceneFiles() const;
    // Loads the scene file as it is on disk, with fresh templates and assets, and takes it
    // out again unstarted; throws the DataError a real load would. Leaves the world as it was.
    void checkSceneFile(std::string_view file);
    // Forgets every cached template and asset, so the next load reads them again. The old
    // ones stay alive until releaseForgotten(), for the scene still running on them.
    void forgetFiles();
    void releaseForgotten();

private:
    friend class FileContext;
    std::string normalise(std::string_view file) const;
    // The file inside the data folder; throws DataError for a path that leaves it.
    std::filesystem::path dataPath(std::string_view file) const;
    SceneObject& loadTemplate(const std::string& key);
    void buildTemplate(const std::string& key, SceneObject& tpl);
    void refuseTemplateCycle(const std::string& key) const;
    // A template named by an asset (a level's ground and content): built at its first copy,
    // so that a scene listing many levels reads only the one played. `referrer` is the
    // asset's file and place, for the message when it turns out bad.
    SceneObject& deferredTemplate(std::string_view file, std::string referrer);

    World& world_;
    ProjectSettings settings_;
    std::filesystem::path root_;
    std::map<std::string, SceneObject*, std::less<>> templates_;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets_;
    std::vector<std::string> loadingTemplates_;  // to catch a template that includes itself
    std::vector<std::string> loadingAssets_;     // and an asset that refers to itself
    // What each file uses, for sceneFiles(); the innermost file being loaded collects.
    std::map<std::string, std::vector<std::string>, std::less<>> uses_;
    std::vector<std::vector<std::string>*> collecting_;
    std::vector<const FileContext*> contexts_;
    mutable std::filesystem::path resolvedRoot_;  // root_ through its links, once asked for
    mutable std::map<std::string, std::filesystem::path, std::less<>> resolved_;  // the files being loaded, outermost first
    std::filesystem::path scenePath_;
    std::vector<std::string> sceneUses_;
    std::vector<SceneObject*> forgottenTemplates_;
    std::vector<std::unique_ptr<Asset>> forgottenAssets_;
    bool checkOnly_ = false;  // loads are taken out again unstarted
};

}  // namespace qf
