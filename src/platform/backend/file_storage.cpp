#include "platform/backend/file_storage.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace qf {

namespace {

// Far beyond any file we keep; stops a stray huge file from eating memory.
constexpr std::size_t kMaxFileBytes = 16u << 20;

std::string failure(std::string_view step, int error) {
    std::string text(step);
    text += ": ";
    text += error != 0 ? std::strerror(error) : "unknown error";
    return text;
}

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

std::filesystem::path folderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

}  // namespace

StoredFile FileStorage::read(std::string_view name) {
    const std::string path(name);
    StoredFile out;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return out;
    // A folder or device in the way is not ours to read or move.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        out.status = StoredFile::Status::NotAFile;
        out.error = "not a regular file";
        return out;
    }
    const auto unreadable = [&out](int error) {
        out.status = error == ENOENT ? StoredFile::Status::Missing : StoredFile::Status::Unreadable;
        out.error = error == ENOENT ? std::string() : std::strerror(error);
        out.bytes.clear();
        return out;
    };
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return unreadable(errno);
    if (::fstat(fd, &info) == 0 && info.st_size > 0) out.bytes.reserve(static_cast<std::size_t>(info.st_size));
    char chunk[8192];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return unreadable(error);
        }
        if (got == 0) break;
        out.bytes.append(chunk, static_cast<std::size_t>(got));
        if (out.bytes.size() > kMaxFileBytes) {
            ::close(fd);
            return unreadable(EFBIG);
        }
    }
    ::close(fd);
    out.status = StoredFile::Status::Found;
    return out;
}

bool FileStorage::writeAtomically(std::string_view name, std::string_view bytes, std::string& error) {
    const std::filesystem::path path(name);
    const std::filesystem::path folder = folderOf(path);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = failure("cannot create folder " + folder.string(), ec.value());
        return false;
    }
    // One writer per file is assumed (one game process), so a fixed temporary name is enough and
    // a copy left by a crash is simply replaced by the next write.
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = failure("cannot create " + temporary.string(), errno);
        return false;
    }
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        error = failure("cannot write " + temporary.string(), e);
        return false;
    }
    if (::close(fd) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        error = failure("cannot write " + temporary.string(), e);
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(temporary.c_str());
        error = failure("cannot replace the file", e);
        return false;
    }
    // Without syncing the folder the rename itself may be lost on power failure.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        error = failure("cannot open folder " + folder.string(), errno);
        return false;
    }
    const int synced = ::fsync(dirFd);
    const int syncError = errno;
    ::close(dirFd);
    if (synced != 0) {
        error = failure("cannot sync folder " + folder.string(), syncError);
        return false;
    }
    return true;
}

bool FileStorage::appendLine(std::string_view name, std::string_view line, std::string& error) {
    const std::filesystem::path path(name);
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = failure("cannot open", errno);
        return false;
    }
    // One write for the line and its newline, so lines of two writers never interleave.
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line);
    whole += '\n';
    const bool written = writeAll(fd, whole);
    const int writeError = errno;
    if (::close(fd) != 0 && written) {
        error = failure("cannot write", errno);
        return false;
    }
    if (!written) error = failure("cannot write", writeError);
    return written;
}

std::optional<std::string> FileStorage::setAside(std::string_view name, std::string& error) {
    const std::string path(name);
    constexpr int kMaxCopies = 10000;
    for (int n = 1; n <= kMaxCopies; ++n) {
        const std::string aside = path + ".damaged-" + std::to_string(n);
#ifdef RENAME_NOREPLACE
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno == EEXIST) continue;
        const bool noFlag = errno == EINVAL || errno == ENOSYS;
#else
        const bool noFlag = true;
#endif
        // Some file systems lack the no-replace flag; checking first is then the best we can do.
        if (noFlag) {
            std::error_code ec;
            if (std::filesystem::exists(aside, ec) || ec) continue;
            if (::rename(path.c_str(), aside.c_str()) == 0) return aside;
        }
        error = std::strerror(errno);
        return std::nullopt;
    }
    error = std::strerror(EEXIST);
    return std::nullopt;
}

}  // namespace qf
