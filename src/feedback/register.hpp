#pragma once

namespace qf {

// Registers the feedback components (floating texts, particle pool) by name; idempotent.
void registerFeedbackTypes();

}  // namespace qf
