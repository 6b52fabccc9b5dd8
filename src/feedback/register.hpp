#pragma once

namespace qf {

// Registers the feedback components (floating texts, particle pool, sounds, pulses, fades,
// shine, camera shake) by name; idempotent.
void registerFeedbackTypes();

}  // namespace qf
