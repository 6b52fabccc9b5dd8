#pragma once
// A straight water jet from its object along the object's forward axis: every frame a ray of
// at most MaxLength finds where it ends, the object's own particle emitter is filled with
// segments laid end to end over that length, and the emitter's material is told the start,
// end, length and segment scale so that its shader draws the stream. Where the jet lands,
// the hit effect sits just off the surface with its emitters and the flash's playing.
#include <vector>

#include "platform/anim/particles.hpp"
#include "platform/math/color.hpp"
#include "platform/math/vec.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/types.hpp"

namespace qf {

class Material;
class ParticleEmitter;

class WaterLaser : public Component {
public:
    float laserScale = 1;               ///< half a segment's length; the material's "_Scale"
    Color laserColor = Color::white();  ///< every segment's colour
    Handle<SceneObject> HitEffect;      ///< placed where the jet lands; its emitters form Hit
    Handle<SceneObject> FlashEffect;    ///< its emitters form Flash, played while the jet lands
    float HitOffset = 0;                ///< the hit effect's distance off the surface
    float MaxLength = 0;                ///< longest jet, world units
    LayerMask waterLayer;               ///< what the jet can land on
    bool characterWater = true;         ///< false: every layer but "Player"

    static void describe(Fields<WaterLaser>& f);

    void whenEnabled() override;
    void beforeFirstFrame() override;
    void everyFrame() override;

    void Prepare();
    void AddParticles();
    void StopWater();
    void DisablePrepare();
    /// A new attempt: a given-up jet flows again, whole, from where its object is.
    void Rearm();

    /// What the jet landed on in its last frame; nullptr when it ran free or is given up.
    SceneObject* landedOn() const;

    // Segments for a jet of this length, capped at what the emitter can hold.
    int segmentCount(float length) const;

private:
    void gatherEmitters();
    void stopPlaying(std::vector<Handle<ParticleEmitter>>& emitters);
    void startIdle(std::vector<Handle<ParticleEmitter>>& emitters);
    // The material's stream properties, for the dump.
    float materialDistance() const;
    Vec4 materialEndPoint() const;
    float materialDissolve() const;

    bool UpdateSaver = false;
    Handle<ParticleEmitter> laserPS;
    std::vector<Handle<ParticleEmitter>> Flash;
    std::vector<Handle<ParticleEmitter>> Hit;
    Handle<SceneObject> landed_;
    bool gathered_ = false;  // Flash and Hit were gathered (possibly empty)
    Material* laserMat = nullptr;
    int particleCount = 0;
    // Sized once to the emitter's capacity; each frame uses the first particleCount entries.
    std::vector<Particle> particles;
    std::vector<Vec3> particlesPositions;
    float dissovleTimer = 0;
    bool startDissovle = false;
    static constexpr float EPSILON = 0.0001f;
};

}  // namespace qf
