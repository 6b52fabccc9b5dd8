/*
 * Detects changes to a list of files by comparing fresh stat results with those kept from the last
 * look; files_ and stamps_ run in parallel by index.
 */
#include "platform/tools/file_watch.hpp"

#include <sys/stat.h>

namespace qf {

FileWatch::Stamp FileWatch::stampOf(const std::filesystem::path& file) {
    struct stat info {};
    // A failed stat gives the empty stamp, so a missing file counts as unchanged until it appears.
    if (::stat(file.c_str(), &info) != 0) return {};
    const auto nanoseconds = [](const timespec& t) { return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; };
    Stamp s;
    s.exists = true;
    s.device = static_cast<std::uint64_t>(info.st_dev);
    s.inode = static_cast<std::uint64_t>(info.st_ino);
    s.modified = nanoseconds(info.st_mtim);
    s.changed = nanoseconds(info.st_ctim);
    s.size = static_cast<std::uintmax_t>(info.st_size);
    return s;
}

void FileWatch::watch(std::vector<std::filesystem::path> files) {
    files_ = std::move(files);
    stamps_.clear();
    for (const auto& f : files_) stamps_.push_back(stampOf(f));
}

bool FileWatch::changed() {
    bool any = false;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        Stamp now = stampOf(files_[i]);
        if (now != stamps_[i]) {
            // The loop goes on after a difference, so files changed together are reported by one
            // call.
            stamps_[i] = now;
            any = true;
        }
    }
    return any;
}

}  // namespace qf
