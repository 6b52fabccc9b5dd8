#pragma once
// Watches a set of files by polling their modification time and size: portable, and cheap
// at one look a second for the few files of a scene.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace qf {

class FileWatch {
public:
    // Watches these files from now on, as they are now.
    void watch(std::vector<std::filesystem::path> files);
    // True when a watched file was changed, made or removed since the last look.
    bool changed();
    const std::vector<std::filesystem::path>& files() const { return files_; }

private:
    struct Stamp {
        bool exists = false;
        std::filesystem::file_time_type time{};
        std::uintmax_t size = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    static Stamp stampOf(const std::filesystem::path& file);
    std::vector<std::filesystem::path> files_;
    std::vector<Stamp> stamps_;
};

}  // namespace qf
