/*
 * Merges by read, bytesFor, then writeAtomically; a merge that returns false writes nothing.
 */
#include "platform/backend/backend.hpp"

namespace qf {

bool Storage::writeMerged(std::string_view name, FileMerge& merge, std::string& error) {
    std::string bytes;
    if (!merge.bytesFor(read(name), bytes, error)) return false;
    return writeAtomically(name, bytes, error);
}

}  // namespace qf
