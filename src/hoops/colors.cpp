/*
 * Exposes the material list to scene data, marked as non-empty.
 */
#include "hoops/colors.hpp"

namespace qf {

void Colors::describe(Fields<Colors>& f) { f.set("rainbowColors", &Colors::rainbowColors).nonEmpty(); }

}  // namespace qf
