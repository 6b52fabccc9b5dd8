#pragma once

namespace qf {

struct TypeInfo;

// The registered info of a C++ type; set by registerType.
template <class T>
struct TypeTag {
    static inline const TypeInfo* info = nullptr;
};

}  // namespace qf
