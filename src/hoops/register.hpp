#pragma once

namespace qf {

// Registers the hoop-flight components by name; idempotent.
void registerHoopsTypes();

}  // namespace qf
