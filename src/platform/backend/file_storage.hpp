#pragma once
// Storage on a POSIX file system: names are file paths. The desktop uses it, and so can any
// platform with real files (a browser build run under node, say).
#include "platform/backend/backend.hpp"

namespace qf {

class FileStorage final : public Storage {
public:
    StoredFile read(std::string_view name) override;
    /// A temporary file in the same folder, synced, renamed over the target, then the folder
    /// synced; missing folders are created.
    bool writeAtomically(std::string_view name, std::string_view bytes, std::string& error) override;
    bool appendLine(std::string_view name, std::string_view line, std::string& error) override;
    std::optional<std::string> setAside(std::string_view name, std::string& error) override;
};

}  // namespace qf
