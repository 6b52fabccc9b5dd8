#include "platform/kits/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qf {

namespace {

std::string sizeText(std::size_t bytes) {
    if (bytes >= (std::size_t{1} << 20)) return std::to_string(bytes >> 20) + " MB";
    return std::to_string(bytes) + " bytes";
}

const char* typeName(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "something else";
}

}  // namespace

RegularFileText readRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::string_view what) {
    RegularFileText out;
    // Looked at first, for file systems that wait on a FIFO's opening whatever the flags (the
    // browser build's, under node); then opened without waiting, and the checks apply to what
    // was opened, not to whatever the name leads to a moment later.
    struct stat named {};
    if (::stat(file.c_str(), &named) == 0 && !S_ISREG(named.st_mode) && !S_ISDIR(named.st_mode)) {
        out.error = std::string("is ") + typeName(named.st_mode) + ", not a regular file";
        return out;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        out.error = std::string("cannot open the file: ") + std::strerror(errno);
        return out;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        out.error = std::string("cannot read the file: ") + std::strerror(errno);
    } else if (S_ISDIR(info.st_mode)) {
        out.error = "is a folder, not " + std::string(what);
    } else if (!S_ISREG(info.st_mode)) {
        out.error = std::string("is ") + typeName(info.st_mode) + ", not a regular file";
    } else if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        out.error = "is " + sizeText(static_cast<std::size_t>(info.st_size)) + ", more than the " + sizeText(maxBytes) +
                    " " + std::string(what) + " may have";
    } else {
        // Read to the end, but never past the limit: the file may grow while it is read.
        out.text.resize(static_cast<std::size_t>(info.st_size));
        std::size_t got = 0;
        for (;;) {
            if (got == out.text.size()) {
                if (got >= maxBytes) break;
                out.text.resize(std::min(maxBytes, got + 4096));
            }
            const ssize_t n = ::read(fd, out.text.data() + got, out.text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                out.error = std::string("cannot read the file: ") + std::strerror(errno);
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        out.text.resize(got);
    }
    ::close(fd);
    if (!out.ok()) out.text.clear();
    return out;
}

}  // namespace qf
