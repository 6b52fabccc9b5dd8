#pragma once
// What the level-end components refuse when a scene file is loaded: references the data must
// set, and lists too short for what reads them. Each throws DataError naming the field.
#include <cstddef>
#include <string>

#include "platform/scene/data_value.hpp"
#include "platform/scene/handle.hpp"

namespace qf::ending {

template <class T>
void requireSet(const Handle<T>& field, const char* name) {
    if (!field.isLive()) throw DataError(std::string("fields.") + name + ": must be set");
}

inline void requireAtLeast(std::size_t size, std::size_t needed, const char* name, const std::string& why) {
    if (size < needed)
        throw DataError(std::string("fields.") + name + ": " + std::to_string(size) + " entries, " + why);
}

}  // namespace qf::ending
