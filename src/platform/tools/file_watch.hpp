#pragma once
// Watches a set of files by polling what stat() says of them (which file it is, its times and
// size): cheap at one look a second for the few files of a scene.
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
    // A file swapped for another by a rename is a new file even when its size and its
    // modification time (to the clock's tick) are the old one's: its inode differs.
    struct Stamp {
        bool exists = false;
        std::uint64_t device = 0, inode = 0;
        std::int64_t modified = 0, changed = 0;  // nanoseconds
        std::uintmax_t size = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    static Stamp stampOf(const std::filesystem::path& file);
    std::vector<std::filesystem::path> files_;
    std::vector<Stamp> stamps_;
};

}  // namespace qf
