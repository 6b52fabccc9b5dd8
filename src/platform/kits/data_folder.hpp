#pragma once

#include <filesystem>

namespace qf {

/// Where the game keeps the player's files: $XDG_DATA_HOME/quillfen when that is set to an
/// absolute path, else $HOME/.local/share/quillfen, else ./quillfen-data. Not created here;
/// writers create it when they first write.
std::filesystem::path userDataFolder();

}  // namespace qf
