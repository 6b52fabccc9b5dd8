#pragma once
// Runs a file-writing job away from the frame: a frame only says that there is something to
// write, and a thread of its own gathers the requests of a moment into one run of the job.
// Without threads (a browser build) the job runs at once, inside the request.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace qf {

class WriteBehind {
public:
    /// `job` runs on the writer thread and takes whatever is waiting under its owner's own lock;
    /// requests that come in while it runs get a run of their own after it.
    WriteBehind(std::function<void()> job, std::chrono::milliseconds gather);
    /// Runs the job once more if a request is waiting, then stops the thread.
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    /// Something new waits to be written. Never waits for a write; allocates nothing. `promptly`
    /// skips the gathering moment.
    void request(bool promptly = false);
    /// Returns once every request made before the call has had its run, at once rather than
    /// after the gathering moment.
    void flush();
    /// True when this build has no threads and so runs the job inside request().
    static bool inline_();

private:
    void run();

    std::function<void()> job_;
    std::chrono::milliseconds gather_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::uint64_t requested_ = 0;
    std::uint64_t done_ = 0;
    bool urgent_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace qf
