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

}  // namespace qf
