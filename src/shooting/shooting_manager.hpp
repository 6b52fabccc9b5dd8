#pragma once
// The shooting mode's settings holder; no behaviour reads it.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Material;
class Shooting;

class ShootingManager : public Component {
public:
    Handle<Material> playerBlocks;
    Handle<Material> aiBlocks;
    Handle<Shooting> upperShooter;
    Handle<Shooting> lowerShooter;
    Vec3 Gravity{0, -9.81f, 0};

    static void describe(Fields<ShootingManager>& f);
};

}  // namespace qf
