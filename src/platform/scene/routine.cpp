#include "platform/scene/routine.hpp"

#include <exception>
#include <new>

#include "platform/kits/log.hpp"
#include "platform/scene/world.hpp"

namespace qf {

namespace {

// One free list per 64-byte size class; a freed frame holds the link to the next one. Larger
// frames go straight to the heap. The lists are the process's, as the physics library's block
// pool is: a routine's frame is allocated before the routine knows its world, and a free frame
// holds no world's state. Routines run on the main thread only, so the lists need no lock.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kFrameClasses = 64;
struct FreeFrame {
    FreeFrame* next;
};
FreeFrame* freeFrames[kFrameClasses] = {};

std::size_t frameClass(std::size_t size) { return size == 0 ? 1 : (size + kFrameGrain - 1) / kFrameGrain; }

// Frames of every size up to 1 KB wait in the lists from the start, in one block that is never
// freed, so a routine run for the first time in play (a level's end, a first volley) allocates
// nothing: sixteen of a size cover a page's diamonds flying at once.
constexpr std::size_t kPrefilledClasses = 16;
constexpr std::size_t kPrefilledFrames = 16;
const bool framesPrefilled = [] {
    std::size_t bytes = 0;
    for (std::size_t c = 1; c <= kPrefilledClasses; ++c) bytes += c * kFrameGrain * kPrefilledFrames;
    char* block = static_cast<char*>(::operator new(bytes));
    for (std::size_t c = 1; c <= kPrefilledClasses; ++c)
        for (std::size_t i = 0; i < kPrefilledFrames; ++i, block += c * kFrameGrain)
            freeFrames[c] = new (block) FreeFrame{freeFrames[c]};
    return true;
}();

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t c = frameClass(size);
    if (c >= kFrameClasses) return ::operator new(size);
    if (FreeFrame* f = freeFrames[c]) {
        freeFrames[c] = f->next;
        return f;
    }
    return ::operator new(c* kFrameGrain);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const std::size_t c = frameClass(size);
    if (c >= kFrameClasses) {
        ::operator delete(frame);
        return;
    }
    FreeFrame* f = static_cast<FreeFrame*>(frame);
    f->next = freeFrames[c];
    freeFrames[c] = f;
}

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
    if (const World* runs = h.promise().world) {
        const World& world = *runs;
        const Time& t = world.time();
        switch (w.kind) {
            // A frame wait ends in a later frame's resume pass, never in the current one;
            // paused outside a frame (a load, or between frames) the coming frame is already later.
            case WaitKind::NextFrame:
                w.notBefore = t.frameCount + (world.inFrame() ? 1 : 0);
                break;
            case WaitKind::EndOfFrame:
                w.notBefore = t.frameCount;
                break;
            case WaitKind::GameSeconds:
                w.until += t.time;
                break;
            case WaitKind::RealSeconds:
                w.until += t.realtimeSinceStartup;
                break;
            case WaitKind::None:
                break;
        }
    }
    h.promise().wait = w;
}

WaitAwaiter nextFrame() { return {{WaitKind::NextFrame, 0, 0}}; }
WaitAwaiter endOfFrame() { return {{WaitKind::EndOfFrame, 0, 0}}; }
WaitAwaiter seconds(float s) { return {{WaitKind::GameSeconds, s, 0}}; }
WaitAwaiter realSeconds(float s) { return {{WaitKind::RealSeconds, s, 0}}; }

}  // namespace qf
