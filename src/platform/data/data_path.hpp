#pragma once
// The one check that every path data names goes through (templates, assets, build-list
// scenes, shaders, images, sounds): it must be relative and lead, once every symbolic link on
// the way is followed, to a place inside the data folder.
#include <filesystem>
#include <string_view>

#include "platform/scene/data_value.hpp"

namespace qf {

// A path that leaves the data folder: the fault of the file that names it, not of the file
// it names.
class OutsideDataFolder final : public DataError {
public:
    using DataError::DataError;
};

// The file `file` names inside `dataFolder`; throws OutsideDataFolder for an absolute path or
// one that leads out of it (by "..", or by a symbolic link), DataError when the data folder
// itself cannot be resolved.
std::filesystem::path dataFilePath(const std::filesystem::path& dataFolder, std::string_view file);
// The same in two steps, for a caller that names many files in one folder: the folder
// resolved once (DataError when it cannot be), then each file under it.
std::filesystem::path resolveDataFolder(const std::filesystem::path& dataFolder);
std::filesystem::path dataFilePathIn(const std::filesystem::path& resolvedFolder, std::string_view file);

}  // namespace qf
