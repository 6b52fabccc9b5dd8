#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qf::storefile {

// The POSIX file steps behind FileStorage: the player's small files survive whatever else is at
// their path and two copies of the game writing them at once.

/// Failures carry the step that failed and errno, for a message.
struct Failure {
    std::string step;
    int error = 0;
};

/// The file that a stored name stands for. A symbolic link is followed to the file it names, even
/// when that file does not exist yet: a player who linked the preferences elsewhere (a synced
/// folder, another disk) means that file, and replacing the link would leave the progress behind
/// in the target while the link vanished. Links are resolved only in the last name of the path;
/// the system resolves the folders.
std::optional<std::filesystem::path> followLinks(const std::filesystem::path& path, Failure& failure);

enum class ReadStatus { Read, Missing, NotRegular, TooBig, Failed };

struct ReadResult {
    ReadStatus status = ReadStatus::Failed;
    std::string data;
    std::string kind;  // NotRegular: "a folder", "a FIFO", ...
    int error = 0;     // Failed: errno
};

/// Reads a regular file of at most maxBytes. Anything else at the path is never opened, so a
/// FIFO cannot block the reader and a device is never read.
ReadResult readFile(const std::filesystem::path& path, std::size_t maxBytes);

/// Describes what is at the path when it is not a regular file ("a folder", "a device", ...);
/// nullopt for a regular file or nothing at all.
std::optional<std::string> nonRegularKind(const std::filesystem::path& path);

/// Holds an advisory lock on `<file>.lock` beside the file while alive. The lock file is never
/// replaced or removed: the file itself is renamed over on every save, so a lock on it would
/// protect an inode that the next writer no longer uses. Waits for another holder up to a few
/// seconds, then gives up.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    /// Empty when the lock is held.
    const std::optional<Failure>& failure() const { return failure_; }

private:
    int fd_ = -1;
    std::optional<Failure> failure_;
};

/// Replaces the regular file (or creates it) with `bytes` in one step: a temporary file with a
/// name of its own in the same folder, synced, renamed over the target, then the folder synced.
/// The caller holds the file's lock. On failure nothing at the path has changed and no temporary
/// file is left.
std::optional<Failure> replaceFile(const std::filesystem::path& path, std::string_view bytes);

/// Appends `bytes` to the file (created if missing) in one write, so that the lines of two
/// writers never interleave. A FIFO without a reader is an error, not a wait.
std::optional<Failure> appendToFile(const std::filesystem::path& path, std::string_view bytes);

/// Removes temporary files of replaceFile that a killed writer left beside the file. Only
/// safe while holding the file's lock, which every writer holds while its temporary exists.
void removeLeftovers(const std::filesystem::path& path);

/// Renames the file to path + ".damaged-N" with the first free N, never replacing an earlier
/// copy. Returns the new name.
std::optional<std::filesystem::path> keepAside(const std::filesystem::path& path, int& error);

}  // namespace qf::storefile
