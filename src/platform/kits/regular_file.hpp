#pragma once
// Reading a whole file that a user or data names: only a regular file of a bounded size, so a
// FIFO with no writer (which would wait for ever), a device such as /dev/zero (which never
// ends) or a file larger than memory can take the game down.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace qf {

struct RegularFileText {
    std::string text;
    std::string error;  // "is a folder, not a data file", ...; empty when read
    bool ok() const { return error.empty(); }
};

// `what` names what the file should be ("a data file") for the refusal of a folder.
RegularFileText readRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::string_view what);

}  // namespace qf
