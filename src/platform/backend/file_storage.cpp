#include "platform/backend/file_storage.hpp"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/backend/store_file.hpp"

namespace qf {

namespace {

namespace fs = std::filesystem;

std::string failure(std::string_view step, int error) {
    std::string text(step);
    text += ": ";
    text += error != 0 ? std::strerror(error) : "unknown error";
    return text;
}

std::string failure(const storefile::Failure& f) { return failure(f.step, f.error); }

std::string notAFile(const std::string& kind) { return "it is " + kind + ", not a regular file"; }

// The file a name stands for, at the end of any links.
std::optional<fs::path> resolve(std::string_view name, std::string& error) {
    storefile::Failure f;
    std::optional<fs::path> file = storefile::followLinks(fs::path(name), f);
    if (!file) error = failure(f);
    return file;
}

}  // namespace

StoredFile FileStorage::read(std::string_view name) {
    StoredFile out;
    const std::optional<fs::path> file = resolve(name, out.error);
    if (!file) {
        out.status = StoredFile::Status::Unreadable;
        return out;
    }
    out.viaLink = *file != fs::path(name);
    storefile::ReadResult got = storefile::readFile(*file, kMaxFileBytes);
    switch (got.status) {
        case storefile::ReadStatus::Read:
            out.status = StoredFile::Status::Found;
            out.bytes = std::move(got.data);
            break;
        case storefile::ReadStatus::Missing:
            break;
        case storefile::ReadStatus::NotRegular:
            out.status = StoredFile::Status::NotAFile;
            out.error = notAFile(got.kind);
            break;
        case storefile::ReadStatus::TooBig:
            out.status = StoredFile::Status::TooBig;
            break;
        case storefile::ReadStatus::Failed:
            out.status = StoredFile::Status::Unreadable;
            out.error = std::strerror(got.error);
            break;
    }
    return out;
}

namespace {

// Puts the given bytes in place whatever the file holds.
class Replacement final : public FileMerge {
public:
    explicit Replacement(std::string_view bytes) : bytes_(bytes) {}
    bool bytesFor(const StoredFile&, std::string& bytes, std::string&) override {
        bytes.assign(bytes_);
        return true;
    }
    std::string_view bytes_;
};

}  // namespace

bool FileStorage::writeAtomically(std::string_view name, std::string_view bytes, std::string& error) {
    Replacement replacement(bytes);
    return writeMerged(name, replacement, error, false);
}

bool FileStorage::writeMerged(std::string_view name, FileMerge& merge, std::string& error) {
    return writeMerged(name, merge, error, true);
}

bool FileStorage::writeMerged(std::string_view name, FileMerge& merge, std::string& error, bool readFirst) {
    const fs::path path(name);
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        error = failure("cannot create folder " + folder.string(), ec.value());
        return false;
    }
    // Looked at on every write: something else may have taken the file's place since it was read.
    const std::optional<fs::path> file = resolve(name, error);
    if (!file) return false;
    if (const auto kind = storefile::nonRegularKind(*file)) {
        error = notAFile(*kind) + ", and is left as it is";
        return false;
    }
    const storefile::FileLock lock(*file);
    if (lock.failure()) {
        error = failure(*lock.failure());
        return false;
    }
    // Every writer holds the lock while its temporary exists, so any found now is a killed one's.
    storefile::removeLeftovers(*file);
    // Under the lock no other copy replaces the file between this read and the write.
    const StoredFile now = readFirst ? read(name) : StoredFile{};
    if (now.status == StoredFile::Status::Unreadable) {
        error = "cannot read it (" + now.error + "), so it is not written over";
        return false;
    }
    std::string bytes;
    if (!merge.bytesFor(now, bytes, error)) return false;
    if (const auto replaced = storefile::replaceFile(*file, bytes)) {
        error = failure(*replaced);
        return false;
    }
    return true;
}

bool FileStorage::appendLine(std::string_view name, std::string_view line, std::string& error) {
    const fs::path path(name);
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    // One write for the line and its newline, so lines of two writers never interleave.
    std::string whole;
    whole.reserve(line.size() + 1);
    whole.append(line);
    whole += '\n';
    if (const auto appended = storefile::appendToFile(path, whole)) {
        error = failure(*appended);
        return false;
    }
    return true;
}

SetAsideResult FileStorage::setAside(std::string_view name, const StoredFile& seen) {
    SetAsideResult out;
    const std::optional<fs::path> file = resolve(name, out.error);
    if (!file) return out;
    const storefile::FileLock lock(*file);
    if (lock.failure()) {
        out.error = failure(*lock.failure());
        return out;
    }
    // Another copy may have set this file aside and saved a sound one since it was read; under
    // the lock nobody else can replace it while we look.
    const StoredFile now = read(name);
    if (now.status != seen.status || now.bytes != seen.bytes) {
        out.status = SetAsideResult::Status::Changed;
        return out;
    }
    int error = 0;
    if (const auto aside = storefile::keepAside(*file, error)) {
        out.status = SetAsideResult::Status::Moved;
        out.name = aside->string();
    } else {
        out.error = std::strerror(error);
    }
    return out;
}

}  // namespace qf
