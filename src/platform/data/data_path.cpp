/*
 * Turns a file name found in data into a full path, throwing when it leads out of the data folder,
 * by resolving links in both the folder and the joined path before comparing them.
 */
#include "platform/data/data_path.hpp"

#include <algorithm>

#include "platform/kits/quote.hpp"

namespace qf {

std::filesystem::path resolveDataFolder(const std::filesystem::path& dataFolder) {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::weakly_canonical(dataFolder, ec);
    if (ec) throw DataError(dataFolder.string() + ": cannot resolve the data folder: " + ec.message());
    // A trailing slash leaves an empty last step, which would match no file below the folder.
    if (!base.has_filename()) base = base.parent_path();
    return base;
}

std::filesystem::path dataFilePath(const std::filesystem::path& dataFolder, std::string_view file) {
    return dataFilePathIn(resolveDataFolder(dataFolder), file);
}

std::filesystem::path dataFilePathIn(const std::filesystem::path& base, std::string_view file) {
    namespace fs = std::filesystem;
    const fs::path named(file);
    if (named.is_absolute())
        throw OutsideDataFolder("the path " + quoteText(file, 120) +
                                " is absolute; data files are named inside the data folder");
    // Resolved through every symbolic link that exists, then compared step by step.
    std::error_code ec;
    const fs::path full = fs::weakly_canonical(base / named, ec);
    if (ec) throw DataError("cannot resolve the path " + quoteText(file, 120) + ": " + ec.message());
    // Whole steps are compared, not characters, so with base /srv/data the path /srv/data2/a stops
    // at data2 and is refused.
    auto [b, unused] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
    if (b != base.end()) throw OutsideDataFolder("the path " + quoteText(file, 120) + " leads outside the data folder");
    return full;
}

}  // namespace qf
