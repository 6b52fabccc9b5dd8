#include "hoops/lerp_rotaion.hpp"

#include "platform/math/numeric.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"

namespace qf {

void LerpRotaion::describe(Fields<LerpRotaion>& f) {
    f.set("target", &LerpRotaion::target);
    f.set("lerpSpeed", &LerpRotaion::lerpSpeed).atLeast(0);
}

void LerpRotaion::everyFrame() {
    const SceneObject* t = target.get();
    if (!t) return;
    // Angles as plain numbers in [0, 360): across 0/360 the turn goes the long way.
    const Vec3 a = object().localEuler();
    const Vec3 b = t->localEuler();
    object().setLocalEuler(lerp(a, b, clamp01(time().deltaTime * lerpSpeed)));
}

}  // namespace qf
