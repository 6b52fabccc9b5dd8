#include "platform/scene/routine.hpp"

#include <exception>

#include "platform/kits/log.hpp"
#include "platform/scene/world.hpp"

namespace qf {

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        logError(std::string("a routine failed: ") + e.what());
    } catch (...) {
        logError("a routine failed");
    }
}

void WaitAwaiter::await_suspend(Routine::HandleType h) noexcept {
    RoutineWait w = wait;
    if (World::hasCurrent()) {
        const World& world = World::current();
        const Time& t = world.time();
        switch (w.kind) {
            // A frame wait ends in a later frame's resume pass, never in the current one;
            // paused outside a frame (a load, or between frames) the coming frame is already later.
            case WaitKind::NextFrame: w.notBefore = t.frameCount + (world.inFrame() ? 1 : 0); break;
            case WaitKind::EndOfFrame: w.notBefore = t.frameCount; break;
            case WaitKind::GameSeconds: w.until += t.time; break;
            case WaitKind::RealSeconds: w.until += t.realtimeSinceStartup; break;
            case WaitKind::None: break;
        }
    }
    h.promise().wait = w;
}

WaitAwaiter nextFrame() { return {{WaitKind::NextFrame, 0, 0}}; }
WaitAwaiter endOfFrame() { return {{WaitKind::EndOfFrame, 0, 0}}; }
WaitAwaiter seconds(float s) { return {{WaitKind::GameSeconds, s, 0}}; }
WaitAwaiter realSeconds(float s) { return {{WaitKind::RealSeconds, s, 0}}; }

}  // namespace qf
