/*
 * Ties the hoop-flight component classes to text names in the type registry, bringing in the
 * feedback module's types first. Once it has run, these components can be referred to by name.
 */
#include "hoops/register.hpp"

#include "feedback/register.hpp"
#include "hoops/blob_shadow.hpp"
#include "hoops/color_indicator.hpp"
#include "hoops/colors.hpp"
#include "hoops/dance_controll.hpp"
#include "hoops/drone_camera.hpp"
#include "hoops/drone_control.hpp"
#include "hoops/interpolation.hpp"
#include "hoops/lerp_rotaion.hpp"
#include "hoops/mirror_text.hpp"
#include "hoops/percentage_manager.hpp"
#include "hoops/video.hpp"
#include "hoops/video_animation.hpp"
#include "hoops/waypoints.hpp"

namespace qf {

void registerHoopsTypes() {
    // The drone feeds the feedback pools; their types must be known to its scenes.
    registerFeedbackTypes();
    registerType<Waypoints>("Waypoints");
    registerType<PercentageManager>("PercentageManager");
    registerType<Interpolation>("Interpolation");
    registerType<DroneControl>("DroneControl");
    registerType<DroneCamera>("DroneCamera");
    registerType<ColorIndicator>("ColorIndicator");
    // The string is the key the type is looked up by, so its spelling is part of the data format.
    // Changing it here, or for "LerpRotaion" below, would orphan data that uses the present
    // spelling.
    registerType<DanceControll>("DanceControll");
    registerType<VideoAnimation>("VideoAnimation");
    registerType<Video>("Video");
    registerType<LerpRotaion>("LerpRotaion");
    registerType<Colors>("Colors");
    registerType<MirrorText>("MirrorText");
    registerType<BlobShadow>("BlobShadow");
}

}  // namespace qf
