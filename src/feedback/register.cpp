/*
 * Pairs component classes with string names through registerType(), in two groups, the second
 * chained to the end of the first so that one call covers both.
 */
#include "feedback/register.hpp"

#include "feedback/btn_pulse.hpp"
#include "feedback/camera_depth_texture_mode.hpp"
#include "feedback/camera_shake.hpp"
#include "feedback/fade.hpp"
#include "feedback/look_at_target.hpp"
#include "feedback/normals_replacement_shader.hpp"
#include "feedback/particle_pool.hpp"
#include "feedback/play_on_mouse_up.hpp"
#include "feedback/rising_scores_pool.hpp"
#include "feedback/rising_text.hpp"
#include "feedback/shine_image.hpp"
#include "feedback/sound_button.hpp"
#include "feedback/sound_manager.hpp"
#include "feedback/water_aim.hpp"
#include "feedback/water_bob.hpp"
#include "feedback/water_laser.hpp"
#include "feedback/water_target.hpp"

namespace qf {

void registerFeedbackTypes() {
    // The string is the registered name and does not follow the C++ identifier. The two match
    // throughout this list, but renaming a class leaves its registered name as it was, while
    // editing the string changes the name itself.
    registerType<RisingText>("RisingText");
    registerType<RisingScoresPool>("RisingScoresPool");
    registerType<ParticlePool>("ParticlePool");
    registerType<SoundManager>("SoundManager");
    registerType<SoundButton>("SoundButton");
    registerType<PlayOnMouseUp>("PlayOnMouseUp");
    registerType<BtnPulse>("BtnPulse");
    registerType<Fade>("Fade");
    registerType<ShineImage>("ShineImage");
    registerType<CameraShake>("CameraShake");
    registerWaterTypes();
}

// The water jet and the camera and water effects.
void registerWaterTypes() {
    // A new water or camera component is added here, and registerFeedbackTypes() then picks it up
    // without a change of its own.
    registerType<WaterLaser>("WaterLaser");
    registerType<WaterAim>("WaterAim");
    registerType<WaterTarget>("WaterTarget");
    registerType<LookAtTarget>("LookAtTarget");
    registerType<WaterBob>("WaterBob");
    registerType<CameraDepthTextureMode>("CameraDepthTextureMode");
    registerType<NormalsReplacementShader>("NormalsReplacementShader");
}

}  // namespace qf
