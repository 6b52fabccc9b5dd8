#pragma once
// A data asset: a typed bundle of fields loaded from its own file and shared by every
// scene that names it (level content, materials, animator definitions).
#include <string>

#include "platform/scene/handle.hpp"

namespace qf {

struct TypeInfo;
class World;

class Asset : public Live {
public:
    const TypeInfo& type() const { return *type_; }
    const std::string& file() const { return file_; }
    // Runs once after the asset's fields are loaded, for the world whose library loads it.
    virtual void whenLoaded(World&) {}

private:
    friend class SceneLibrary;
    const TypeInfo* type_ = nullptr;
    std::string file_;
};

}  // namespace qf
