#include "feedback/register.hpp"

#include "feedback/camera_effects.hpp"
#include "feedback/particle_pool.hpp"
#include "feedback/rising_scores_pool.hpp"
#include "feedback/rising_text.hpp"
#include "feedback/water_laser.hpp"

namespace qf {

void registerFeedbackTypes() {
    registerType<RisingText>("RisingText");
    registerType<RisingScoresPool>("RisingScoresPool");
    registerType<ParticlePool>("ParticlePool");
    registerWaterTypes();
}

// The water jet and the camera and water effects.
void registerWaterTypes() {
    registerType<WaterLaser>("WaterLaser");
    registerType<LookAtTarget>("LookAtTarget");
    registerType<WaterBob>("WaterBob");
    registerType<CameraDepthTextureMode>("CameraDepthTextureMode");
    registerType<NormalsReplacementShader>("NormalsReplacementShader");
}

}  // namespace qf
