/*
 * Shifts the object vertically each frame by a sine step taken from the clock plus a random
 * offset, so surfaces created together don't move in unison.
 */
#include "feedback/water_bob.hpp"

#include "platform/math/fmath.hpp"
#include "platform/math/quat.hpp"
#include "platform/math/random.hpp"
#include "platform/render/material.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"
#include "platform/ui/canvas.hpp"

namespace qf {

void WaterBob::describe(Fields<WaterBob>& f) {
    f.set("height", &WaterBob::height);
    f.set("period", &WaterBob::period);
    f.state("offset", &WaterBob::offset);
}

// Maps a random r in 0..1 to an offset in -1..1: r = 0.25 gives 0.5.
void WaterBob::whenCreated() { offset = 1.0f - 2.0f * gameRandom(world()).range(0.0f, 1.0f); }

void WaterBob::everyFrame() {
    const float phase = (static_cast<float>(time().time) + offset) * period;
    object().translateWorld({0, -height * qf::sin(phase), 0});
}

}  // namespace qf
