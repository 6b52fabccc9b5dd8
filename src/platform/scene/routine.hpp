#pragma once
// Routines that pause and resume: C++20 coroutines owned by a component.
//
//   Routine Fade::fadeOut() {
//       for (float t = 0; t < 1; t += world().time().deltaTime) { ...; co_await nextFrame(); }
//       co_await seconds(0.5f);
//   }
//   startRoutine(fadeOut());
//
// Deactivating the owner's object or destroying the owner stops its routines.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace qf {

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds };

class World;

struct RoutineWait {
    WaitKind kind = WaitKind::None;
    double until = 0;       // game or real time at which a timed wait ends
    int64_t notBefore = 0;  // frame number before which a frame wait does not end
};

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        const World* world = nullptr;  // the world that runs it, whose clock its waits read
        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        // A routine starts running only when handed to a component, so nothing runs unowned.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames are recycled by size: a routine started again and again (a volley, a
        // turn's hand-over, a fade) allocates only the first time.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using HandleType = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(HandleType h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    HandleType release() { return std::exchange(handle_, {}); }

private:
    HandleType handle_;
};

// What a routine awaits. Each records its wait in the promise; the scheduler resumes it.
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::HandleType h) noexcept;
    void await_resume() const noexcept {}
};

WaitAwaiter nextFrame();           // resumes in the next frame, after the per-frame work
WaitAwaiter endOfFrame();          // resumes after rendering in this frame
WaitAwaiter seconds(float s);      // scaled game time
WaitAwaiter realSeconds(float s);  // unscaled wall-clock time

}  // namespace qf
