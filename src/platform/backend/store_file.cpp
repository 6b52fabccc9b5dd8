/*
 * Reads, locks, replaces, appends to and sets aside files through POSIX calls, reporting failures
 * as values with errno. To replace a file, a caller resolves its links with followLinks, takes a
 * FileLock on the result, clears old temporaries with removeLeftovers and then calls replaceFile.
 * The lock file, the temporaries and the set-aside copies all sit beside the resolved file, since
 * their names are that path plus a suffix. This keeps each rename within one folder.
 */
#include "platform/backend/store_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <system_error>
#include <thread>

namespace qf::storefile {

namespace fs = std::filesystem;

namespace {

// The system's own limit on links followed in one lookup.
constexpr int kMaxLinkHops = 40;
// A save takes milliseconds; a holder that keeps the lock this long is stuck, and waiting longer
// would freeze the game.
constexpr auto kLockPatience = std::chrono::seconds(5);
// createTemporary builds names with this mark and removeLeftovers finds them by it, so both must
// keep the same pattern: mark, process id, dash, counter.
constexpr std::string_view kTemporaryMark = ".tmp-";

// The wording goes into messages after "it is", hence the articles. The last line covers types
// that none of the tests match.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

// A bare name such as "save.dat" has an empty parent path, which cannot be opened as a folder, so
// "." stands in.
fs::path folderOf(const fs::path& path) { return path.has_parent_path() ? path.parent_path() : fs::path("."); }

// Appends to the last name without a separator: "save.dat" and ".lock" give "save.dat.lock", where
// operator/ would give a path inside it.
fs::path withSuffix(const fs::path& path, std::string_view suffix) {
    fs::path out = path;
    out += std::string(suffix);
    return out;
}

// A write may take only part of the bytes, so the loop drops what was taken and offers the rest.
// On false, errno still holds the cause for the caller.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

// O_EXCL makes the name ours alone; a name left by a killed writer with the same process id is
// skipped by the counter.
int createTemporary(const fs::path& path, fs::path& temporary) {
    // Shared by every store of the process, whichever world owns it, whose writer threads may
    // save at once.
    static std::atomic<unsigned> counter = 0;
    // Process 4321 tries "save.dat.tmp-4321-0", then "save.dat.tmp-4321-1", and so on. Only a
    // taken name is worth another try; other errors return at once with errno set.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = withSuffix(
            path, std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::optional<fs::path> followLinks(const fs::path& path, Failure& failure) {
    fs::path current = path;
    // The bound is inclusive because the last round only looks: 40 links use hops 0 to 39, and hop
    // 40 finds the file. A loop of links ends here too, as ELOOP.
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            // Nothing there is a valid answer: either a new file or the target of a link that does
            // not exist yet, and replaceFile can create both.
            if (errno == ENOENT) return current;
            failure = {"cannot look at " + current.string(), errno};
            return std::nullopt;
        }
        if (!S_ISLNK(info.st_mode)) return current;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        // readlink cuts a long target without an error, so a completely filled buffer counts as
        // too long. It adds no terminating zero either, which is why the string below is built
        // from the length.
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) {
            failure = {"cannot read the link " + current.string(), length < 0 ? errno : ENAMETOOLONG};
            return std::nullopt;
        }
        const fs::path next(std::string(target, static_cast<std::size_t>(length)));
        // A relative target counts from the link's own folder, not the working directory:
        // "/a/save" linking to "../b/save" becomes "/a/../b/save".
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    failure = {"cannot follow the links from " + path.string(), ELOOP};
    return std::nullopt;
}

std::optional<std::string> nonRegularKind(const fs::path& path) {
    struct stat info {};
    // A failed stat also gives nullopt, whatever the cause, so a later step has to report it.
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) return std::nullopt;
    return kindOf(info.st_mode);
}

ReadResult readFile(const fs::path& path, std::size_t maxBytes) {
    ReadResult result;
    struct stat info {};
    // Looked at before opening: opening a FIFO waits for a writer, and opening some devices acts.
    if (::stat(path.c_str(), &info) != 0) {
        result.error = errno;
        result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = ReadStatus::NotRegular;
        result.kind = kindOf(info.st_mode);
        return result;
    }
    // Non-blocking, in case a FIFO took the file's place since the look.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        result.error = errno;
        result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        return result;
    }
    // Each exit after the open goes through here, so the descriptor is closed once and partial
    // data never leaves with a failure. errno arrives as an argument, read before close can change
    // it.
    const auto finish = [&](ReadStatus status, int error) {
        ::close(fd);
        result.status = status;
        result.error = error;
        if (status != ReadStatus::Read) result.data.clear();
        return result;
    };
    // Asks about the opened descriptor, since the path may have come to name something else after
    // the first look.
    if (::fstat(fd, &info) != 0) return finish(ReadStatus::Failed, errno);
    if (!S_ISREG(info.st_mode)) {
        result.kind = kindOf(info.st_mode);
        return finish(ReadStatus::NotRegular, 0);
    }
    // A file of exactly maxBytes is accepted. Checking here avoids reserving memory for a huge
    // one.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) return finish(ReadStatus::TooBig, EFBIG);
    result.data.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[8192];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            return finish(ReadStatus::Failed, errno);
        }
        if (got == 0) break;
        result.data.append(chunk, static_cast<std::size_t>(got));
        // The file may grow while it is read.
        if (result.data.size() > maxBytes) return finish(ReadStatus::TooBig, EFBIG);
    }
    return finish(ReadStatus::Read, 0);
}

// Leaves either an open, locked descriptor and no failure, or fd_ at -1 and a failure, so the
// destructor closes only what is still held.
FileLock::FileLock(const fs::path& file) {
    const fs::path lockPath = withSuffix(file, ".lock");
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd_ < 0) {
        failure_ = Failure{"cannot open the lock file " + lockPath.string(), errno};
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        failure_ = Failure{"the lock file " + lockPath.string() + " is not a regular file", EINVAL};
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // Polled rather than blocking, so a stuck holder cannot freeze the game for good.
    const auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
    auto pause = std::chrono::milliseconds(1);
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because the clock and the string building below could change errno.
        const int error = errno;
        if (error == EINTR) continue;
        // Only EWOULDBLOCK means another holder; other errors would not pass by waiting, so they
        // end the loop at once.
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= giveUp) {
            failure_ = Failure{error == EWOULDBLOCK ? "another copy of the game holds " + lockPath.string()
                                                    : "cannot lock " + lockPath.string(),
                               error};
            ::close(fd_);
            fd_ = -1;
            return;
        }
        std::this_thread::sleep_for(pause);
        // The waits run 1, 2, 4, 8, 16, 32 and then 50 ms: a short save is noticed quickly, and a
        // long one costs little polling.
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
}

FileLock::~FileLock() {
    // Closing the last descriptor releases the lock.
    if (fd_ >= 0) ::close(fd_);
}

// Order matters: permissions are set before any contents are written, the data is synced before
// the rename, and the folder after it. Renaming first could leave the name on a file whose data
// never reached the disk.
std::optional<Failure> replaceFile(const fs::path& path, std::string_view bytes) {
    fs::path temporary;
    const int fd = createTemporary(path, temporary);
    if (fd < 0) return Failure{"cannot create a temporary file beside it", errno};
    const auto abandon = [&](std::string step, int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return Failure{std::move(step), error};
    };
    // A player who made the file private keeps it private.
    if (struct stat old{}; ::stat(path.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
        return abandon("cannot set the permissions of " + temporary.string(), errno);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) return abandon("cannot write " + temporary.string(), errno);
    // Some file systems report write errors only on close. This path does not use abandon, which
    // would close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Failure{"cannot write " + temporary.string(), error};
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Failure{"cannot replace the file", error};
    }
    // Without syncing the folder the rename itself may be lost on power failure.
    const fs::path folder = folderOf(path);
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return Failure{"cannot open folder " + folder.string(), errno};
    const int synced = ::fsync(dirFd);
    // Kept before close can overwrite it; it is used only if the sync failed.
    const int syncError = errno;
    ::close(dirFd);
    if (synced != 0) return Failure{"cannot sync folder " + folder.string(), syncError};
    return std::nullopt;
}

std::optional<Failure> appendToFile(const fs::path& path, std::string_view bytes) {
    // O_APPEND makes the system place each write at the current end, even if another writer has
    // just extended the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0) return Failure{"cannot open", errno};
    const bool written = writeAll(fd, bytes);
    const int writeError = errno;
    // A close error counts only when the writing succeeded; otherwise the earlier write error is
    // the one reported.
    if (::close(fd) != 0 && written) return Failure{"cannot write", errno};
    if (!written) return Failure{"cannot write", writeError};
    return std::nullopt;
}

// Best effort: an error while listing the folder just ends the loop, and a failed unlink is
// ignored.
void removeLeftovers(const fs::path& path) {
    const std::string prefix = path.filename().string() + std::string(kTemporaryMark);
    std::error_code ec;
    for (fs::directory_iterator it(folderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || !name.starts_with(prefix)) continue;
        // For "save.dat", "save.dat.tmp-4321-0" qualifies but "save.dat.tmp-old" does not, so a
        // file that merely resembles a temporary stays.
        if (name.find_first_not_of("0123456789-", prefix.size()) != std::string::npos) continue;
        std::error_code typeError;
        // symlink_status looks at the entry itself, so a link with a matching name is left alone.
        if (it->symlink_status(typeError).type() == fs::file_type::regular) ::unlink(it->path().c_str());
    }
}

std::optional<fs::path> keepAside(const fs::path& path, int& error) {
    constexpr int kMaxCopies = 10000;
    for (int n = 1; n <= kMaxCopies; ++n) {
        const fs::path aside = withSuffix(path, ".damaged-" + std::to_string(n));
#ifdef RENAME_NOREPLACE
        // The test for a free name and the rename are one step here, so no copy can appear in
        // between. With ".damaged-1" taken, EEXIST leads on to ".damaged-2".
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno == EEXIST) continue;
        const bool noFlag = errno == EINVAL || errno == ENOSYS;
#else
        const bool noFlag = true;
#endif
        // Some file systems lack the no-replace flag; checking first is then the best we can do.
        if (noFlag) {
            std::error_code ec;
            // A name that cannot be checked counts as taken, since a plain rename would overwrite
            // whatever is there.
            if (fs::exists(aside, ec) || ec) continue;
            if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
        }
        // Holds the errno of whichever rename failed last; another number would not help, so the
        // search stops.
        error = errno;
        return std::nullopt;
    }
    error = EEXIST;
    return std::nullopt;
}

}  // namespace qf::storefile
