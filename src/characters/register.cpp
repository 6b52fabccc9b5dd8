#include "characters/register.hpp"

#include "characters/move_between_points.hpp"
#include "characters/move_to_target.hpp"
#include "characters/move_up.hpp"
#include "characters/rotate.hpp"

namespace qf {

void registerCharactersTypes() {
    registerType<MoveBetweenPoints>("MoveBetweenPoints");
    registerType<MoveToTarget>("MoveToTarget");
    registerType<MoveUp>("MoveUp");
    registerType<Rotate>("Rotate");
}

}  // namespace qf
