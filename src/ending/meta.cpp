#include "ending/meta.hpp"

#include "ending/level_ending.hpp"
#include "flow/game_manager.hpp"
#include "platform/input/input_state.hpp"
#include "platform/math/numeric.hpp"
#include "platform/render/render_components.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/time.hpp"
#include "platform/scene/world.hpp"

namespace qf {

QF_ENUM_MEMBERS(Meta::Glide, {"None", Meta::Glide::None}, {"Gliding", Meta::Glide::Gliding},
                {"Falling", Meta::Glide::Falling}, {"Landed", Meta::Glide::Landed});

void Meta::describe(Fields<Meta>& f) {
    f.state("game", &Meta::game_);
    f.set("particles", &Meta::particles);
    f.set("carrier", &Meta::carrier);
    f.set("body", &Meta::body);
    f.set("runway", &Meta::runway);
    f.set("glideSpeed", &Meta::glideSpeed).atLeast(0);
    f.set("glideHeight", &Meta::glideHeight);
    f.set("climbRate", &Meta::climbRate).atLeast(0);
    f.set("glideTime", &Meta::glideTime).atLeast(0);
    f.set("dropAfter", &Meta::dropAfter).atLeast(0);
    f.set("fallGravity", &Meta::fallGravity).positive();
    f.set("landHeight", &Meta::landHeight);
    f.set("steerRate", &Meta::steerRate).atLeast(0);
    f.set("landWait", &Meta::landWait).atLeast(0);
    f.set("pageDelay", &Meta::pageDelay).atLeast(0);
    f.state("glide", &Meta::glide_);
    f.state("glideClock", &Meta::glideClock_);
    f.operation("WinAnimation", &Meta::WinAnimation);
}

// A new level (or the same one again) must not find the body pinned where the last one landed.
void Meta::whenEnabled() { listen<&Meta::Prepare>(world().events<GameManagerEvents>().OnPrepareLevel); }

void Meta::beforeFirstFrame() { game_ = world().instance<GameManager>(); }

void Meta::Prepare() {
    stopAllRoutines();
    glide_ = Glide::None;
}

void Meta::WinAnimation() {
    GameManager* game = game_.get();
    // Only a level still to be won glides, once: a crashed body, a lost or won level and a
    // second request play the effects and nothing else.
    if (glide_ == Glide::None && game && game->winnable()) {
        // Marked at once: a second request before the routine's first step must not start another.
        glide_ = Glide::Gliding;
        game->HoldWinPage();
        startRoutine(PlayerMovement());
    }
    for (const auto& p : particles)
        if (ParticleEmitter* e = p.get()) e->play();
    if (game) game->LevelFinish(true);
}

void Meta::showPage() {
    if (GameManager* game = game_.get()) game->ShowWinPage();
}

float Meta::blockAheadX(float z, float fallback) const {
    const LevelEnding* way = runway.get();
    if (!way) return fallback;
    for (const auto& b : way->blocks())
        if (const SceneObject* block = b.get(); block && block->position().z > z) return block->position().x;
    return fallback;
}

Routine Meta::PlayerMovement() {
    co_await nextFrame();
    if (!body.isLive()) body = world().findWithTag("Player");
    if (!carrier.isLive() && body.isLive()) carrier = body->parent();
    SceneObject* move = carrier.get();
    if (!move) {
        glide_ = Glide::None;
        showPage();
        co_return;
    }
    if (GameManager* game = game_.get()) game->ShowGlidePrompt(true);
    glideClock_ = 0;
    fallSpeed_ = 0;
    const float carrierHeight = move->position().y;
    float height = body.isLive() ? body->position().y : carrierHeight;
    // The carrier (and the camera on it) keeps its height above the body, so the glide, the
    // drop and the landing stay framed as the flight was.
    const float above = carrierHeight - height;
    while (true) {
        // Play started again: the movement belongs to the finish that was.
        const GameManager* game = game_.get();
        if (game && !game->gameOver) break;
        move = carrier.get();
        if (!move) break;
        const float dt = time().deltaTime;
        Vec3 at = move->position();
        if (glide_ != Glide::Landed) {
            at.z += glideSpeed * dt;
            at.x = moveTowards(at.x, blockAheadX(at.z, at.x), steerRate * dt);
        }
        if (glide_ == Glide::Gliding) {
            glideClock_ += dt;
            height = moveTowards(height, glideHeight, climbRate * dt);
            // A finger lifted before dropAfter drops the body then: an early release is not lost.
            const bool released = !world().input().pointerHeld() && glideClock_ >= dropAfter;
            if (released || glideClock_ >= glideTime) {
                glide_ = Glide::Falling;
                if (GameManager* manager = game_.get()) manager->ShowGlidePrompt(false);
            }
        } else if (glide_ == Glide::Falling) {
            fallSpeed_ += fallGravity * dt;
            height -= fallSpeed_ * dt;
            if (height <= landHeight) {
                height = landHeight;
                glide_ = Glide::Landed;
                startRoutine(landing());
            }
        }
        move->setPosition({at.x, height + above, at.z});
        // After the body's own per-frame hover, so this height is the one drawn and touched.
        if (SceneObject* b = body.get()) b->setPosition({at.x, height, at.z});
        co_await nextFrame();
    }
    glide_ = Glide::None;
}

Routine Meta::landing() {
    // The block under the body pays through its own contact; none within landWait: x1.
    for (float waited = 0; waited < landWait; waited += time().deltaTime) {
        const GameManager* game = game_.get();
        if (!game || game->landed()) break;
        co_await nextFrame();
    }
    if (GameManager* game = game_.get(); game && !game->landed()) game->LevelEndingCoins(1);
    co_await seconds(pageDelay);
    showPage();
}

}  // namespace qf
