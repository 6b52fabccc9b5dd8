#pragma once

namespace qf {

// Registers the feedback components (floating texts, particle pool, sounds, pulses, fades,
// shine, camera shake) by name; idempotent.
void registerFeedbackTypes();
// The water jet and the camera and water effects; registerFeedbackTypes() calls it.
void registerWaterTypes();

}  // namespace qf
