#pragma once
// Plays a particle effect whenever the finger is lifted.
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class ParticleEmitter;

class PlayOnMouseUp : public Component {
public:
    Handle<ParticleEmitter> ps;  ///< played on each release of the primary pointer

    static void describe(Fields<PlayOnMouseUp>& f);

    void everyFrame() override;
    void checkLoaded() const override;
};

}  // namespace qf
