#pragma once
// What the preference store's tests share: the real file system, and ways to write, damage and
// look over the files in a folder.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "../../support/temp_folder.hpp"
#include "platform/backend/file_storage.hpp"
#include "platform/store/preference_store.hpp"

namespace qf::storetest {

namespace fs = std::filesystem;
using testing_support::readText;
using testing_support::TempFolder;

// The store's files live on the real file system here, as on the desktop.
inline FileStorage gFiles;

inline void writeText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Every name in a folder with its type and inode, so a test can tell that nothing was added,
// removed or replaced.
inline std::map<std::string, std::pair<int, ino_t>> contentsOf(const fs::path& folder) {
    std::map<std::string, std::pair<int, ino_t>> out;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        out[entry.path().filename().string()] = {static_cast<int>(info.st_mode & S_IFMT), info.st_ino};
    }
    return out;
}

// A well-formed file around the given entry lines, so a test can damage one thing at a time.
inline std::string sealed(const std::string& body, std::size_t count) {
    const std::string head = "quillfen-preferences 1\n" + body;
    char sum[17];
    std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(preferenceChecksum(head)));
    return head + "end " + std::to_string(count) + " " + sum + "\n";
}

}  // namespace qf::storetest
