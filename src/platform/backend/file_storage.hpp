#pragma once
// Storage on a POSIX file system: names are file paths. The desktop uses it, and so can any
// platform with real files (a browser build run under node, say).
//
// A symbolic link at a name is followed, and the file it names is read, replaced or set aside
// while the link stays. Anything else that is not a regular file (a folder, FIFO, device,
// socket) is never opened, moved or replaced. Replacing and setting aside hold an advisory
// lock on NAME.lock beside the file, so two copies of the game take turns.
#include "platform/backend/backend.hpp"

namespace qf {

class FileStorage final : public Storage {
public:
    StoredFile read(std::string_view name) override;
    /// Under the lock: temporaries left by killed writers removed, then a temporary file with
    /// a name of its own in the same folder, synced, renamed over the target, and the folder
    /// synced; missing folders are created.
    bool writeAtomically(std::string_view name, std::string_view bytes, std::string& error) override;
    /// As writeAtomically, reading the file under the lock for the merge.
    bool writeMerged(std::string_view name, FileMerge& merge, std::string& error) override;
    bool appendLine(std::string_view name, std::string_view line, std::string& error) override;
    /// Read again under the lock before anything moves.
    SetAsideResult setAside(std::string_view name, const StoredFile& seen) override;

private:
    bool writeMerged(std::string_view name, FileMerge& merge, std::string& error, bool readFirst);
};

}  // namespace qf
