#include "platform/kits/data_folder.hpp"

#include <cstdlib>

namespace qf {

std::filesystem::path userDataFolder() {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and would depend on the working folder.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::filesystem::path(xdg) / "quillfen";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0')
        return std::filesystem::path(home) / ".local" / "share" / "quillfen";
    return std::filesystem::path("quillfen-data");
}

}  // namespace qf
