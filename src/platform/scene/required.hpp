#pragma once
// Checks for a component's checkLoaded(): references the data must set, and lists that must
// hold at least one live entry or enough entries for what reads them. Each throws DataError naming the field, so the
// loader's message reads "FILE: /Object:Type: fields.NAME: ...".
#include <cstddef>
#include <string>
#include <vector>

#include "platform/scene/data_value.hpp"
#include "platform/scene/handle.hpp"

namespace qf {

template <class T>
void requireSet(const Handle<T>& field, const char* name) {
    if (!field.isLive()) throw DataError(std::string("fields.") + name + ": must be set");
}

// Every entry set; the list may be empty.
template <class T>
void requireEachSet(const std::vector<Handle<T>>& list, const char* name) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (!list[i].isLive())
            throw DataError(std::string("fields.") + name + "[" + std::to_string(i) + "]: must be set");
}

template <class T>
void requireEntries(const std::vector<Handle<T>>& list, const char* name) {
    if (list.empty()) throw DataError(std::string("fields.") + name + ": must have at least one entry");
    requireEachSet(list, name);
}

inline void requireAtLeast(std::size_t size, std::size_t needed, const char* name, const std::string& why) {
    if (size < needed)
        throw DataError(std::string("fields.") + name + ": " + std::to_string(size) + " entries, " + why);
}

}  // namespace qf
