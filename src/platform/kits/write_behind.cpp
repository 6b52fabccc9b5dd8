/*
 * Counts requests and has one writer thread run the job until done_ catches up with requested_.
 * The counters and flags are guarded by mutex_; the writer and callers of flush wait on the same
 * condition variable, hence notify_all. Without threads, thread_ is never joinable and request
 * calls the job itself.
 */
#include "platform/kits/write_behind.hpp"

#include <utility>

namespace qf {

namespace {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kThreads = false;
#else
constexpr bool kThreads = true;
#endif
}  // namespace

bool WriteBehind::inline_() { return !kThreads; }

WriteBehind::WriteBehind(std::function<void()> job, std::chrono::milliseconds gather)
    : job_(std::move(job)), gather_(gather) {
    if (kThreads) thread_ = std::thread([this] { run(); });
}

WriteBehind::~WriteBehind() {
    if (!thread_.joinable()) return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        urgent_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void WriteBehind::request(bool promptly) {
    if (!thread_.joinable()) {
        job_();
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        ++requested_;
        urgent_ = urgent_ || promptly;
    }
    wake_.notify_all();
}

void WriteBehind::flush() {
    if (!thread_.joinable()) return;
    std::unique_lock lock(mutex_);
    const std::uint64_t wanted = requested_;
    urgent_ = true;
    wake_.notify_all();
    wake_.wait(lock, [&] { return done_ >= wanted; });
}

void WriteBehind::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || requested_ != done_; });
        if (requested_ == done_) return;  // stopping, with nothing left
        // The saves of one moment (every coin of a runway) become one write.
        wake_.wait_for(lock, gather_, [&] { return urgent_; });
        // Read before unlocking: if this is 5 and a sixth request arrives during the job, done_
        // becomes 5 and the loop runs again.
        const std::uint64_t taking = requested_;
        // Remains set while stopping, so a last run skips the gathering wait.
        urgent_ = stopping_;
        lock.unlock();
        job_();
        lock.lock();
        done_ = taking;
        wake_.notify_all();
    }
}

}  // namespace qf
