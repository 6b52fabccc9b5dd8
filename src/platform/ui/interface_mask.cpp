/*
 * Registers the mask's one stored field under its data name.
 */
#include "platform/ui/interface_mask.hpp"

namespace qf {

void InterfaceMask::describe(Fields<InterfaceMask>& f) { f.set("showGraphic", &InterfaceMask::showGraphic); }

}  // namespace qf
