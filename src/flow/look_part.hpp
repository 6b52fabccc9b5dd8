#pragma once
// Marks a piece of the drone, the runner's figure or the cannon that a bought look restyles:
// its body or accent renderer takes the look's colour and mesh, a hat shows only when the look
// has one. The piece styles itself when it is enabled, so copies made later match too.
#include <cstdint>
#include <span>
#include <string>

#include "platform/math/color.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class ShopItem;

enum class LookSlot : int32_t { Drone = 0, Runner = 1, Cannon = 2 };
QF_ENUM_MEMBERS(LookSlot, {"Drone", LookSlot::Drone}, {"Runner", LookSlot::Runner}, {"Cannon", LookSlot::Cannon});
inline constexpr int kLookSlotCount = 3;

enum class LookPiece : int32_t { Body = 0, Accent = 1, Hat = 2 };
QF_ENUM_MEMBERS(LookPiece, {"Body", LookPiece::Body}, {"Accent", LookPiece::Accent}, {"Hat", LookPiece::Hat});

class LookPart final : public Component {
public:
    LookSlot slot = LookSlot::Drone;
    LookPiece piece = LookPiece::Body;
    /// For a hat: the object shown while the look has a hat (it starts hidden in data).
    Handle<SceneObject> hat;

    static void describe(Fields<LookPart>& f);

    void whenEnabled() override;

    /// Restyles the piece with a look, or back to how the scene made it when `look` is null.
    void apply(const ShopItem* look);

private:
    bool captured_ = false;  // the scene's own colour and mesh are remembered once
    Color ownColour_;
    std::string ownMesh_;
    Vec4 ownMeshParams_;
};

}  // namespace qf
