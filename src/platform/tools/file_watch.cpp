/*
 * Keeps one stamp per file and reports a change when a fresh stamp differs from the kept one.
 */
#include "platform/tools/file_watch.hpp"

namespace qf {

FileWatch::Stamp FileWatch::stampOf(const std::filesystem::path& file) {
    std::error_code ec;
    Stamp s;
    s.time = std::filesystem::last_write_time(file, ec);
    // An unreadable time gives the empty stamp, so a file that vanishes or comes back compares as
    // changed.
    if (ec) return {};
    s.size = std::filesystem::file_size(file, ec);
    s.exists = !ec;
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
            stamps_[i] = now;
            any = true;
        }
    }
    return any;
}

}  // namespace qf
