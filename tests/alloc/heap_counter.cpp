// Without the sanitizer the C allocator's entry points are replaced here and forwarded to the C
// library's own; operator new reaches them through malloc. Under the address sanitizer, which
// replaces them itself, its allocation hook sees every allocation instead.
#include "heap_counter.hpp"

#include <execinfo.h>
#include <link.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<long> g_allocations{0};
std::atomic<bool> g_trace{false};
thread_local bool t_inTrace = false;
std::atomic<pthread_t> g_countedThread{0};  // 0: every thread
std::atomic<long> g_otherThreads{0};

// Code ranges of the loaded GL driver, whose own allocations inside a GL call are not the frame's.
struct Range {
    std::uintptr_t lo = 0, hi = 0;
};
constexpr int kMaxRanges = 16;
Range g_driver[kMaxRanges];
std::atomic<int> g_driverRanges{0};
std::atomic<long> g_driverAllocations{0};

bool madeByDriver() {
    const int ranges = g_driverRanges.load(std::memory_order_acquire);
    if (ranges == 0) return false;
    // Deep enough to pass the allocator's own frames, the sanitizer's included.
    void* frames[12];
    const int n = backtrace(frames, 12);
    for (int i = 1; i < n; ++i) {
        const auto at = reinterpret_cast<std::uintptr_t>(frames[i]);
        for (int r = 0; r < ranges; ++r)
            if (at >= g_driver[r].lo && at < g_driver[r].hi) return true;
    }
    return false;
}

void counted() {
    if (t_inTrace) return;  // the unwinder's own work while a stack is looked at
    if (const pthread_t only = g_countedThread.load(std::memory_order_relaxed);
        only != 0 && !pthread_equal(only, pthread_self())) {
        g_otherThreads.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    t_inTrace = true;
    if (madeByDriver()) {
        g_driverAllocations.fetch_add(1, std::memory_order_relaxed);
    } else {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        if (g_trace.load(std::memory_order_relaxed)) {
            void* frames[24];
            const int n = backtrace(frames, 24);
            backtrace_symbols_fd(frames, n, 2);
            (void)!write(2, "----\n", 5);
        }
    }
    t_inTrace = false;
}

int addDriverRanges(dl_phdr_info* info, std::size_t, void*) {
    const char* name = info->dlpi_name;
    if (!name || (!std::strstr(name, "_dri.so") && !std::strstr(name, "libgallium") && !std::strstr(name, "libLLVM")))
        return 0;
    int r = g_driverRanges.load();
    for (int i = 0; i < info->dlpi_phnum && r < kMaxRanges; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || !(ph.p_flags & PF_X)) continue;
        g_driver[r].lo = info->dlpi_addr + ph.p_vaddr;
        g_driver[r].hi = g_driver[r].lo + ph.p_memsz;
        ++r;
    }
    g_driverRanges.store(r, std::memory_order_release);
    return 0;
}

// Loads the unwinder now rather than inside an allocation.
const bool g_unwinderLoaded = [] {
    void* frame[1];
    return backtrace(frame, 1) >= 0;
}();

}  // namespace

namespace qf::heap {
long allocations() { return g_allocations.load(); }
void setTrace(bool on) { g_trace.store(on); }
long driverAllocations() { return g_driverAllocations.load(); }
void countOnlyThisThread() { g_countedThread.store(pthread_self()); }
long otherThreadAllocations() { return g_otherThreads.load(); }
void setDriverLoaded() {
    if (g_driverRanges.load() == 0) dl_iterate_phdr(addDriverRanges, nullptr);
}
}  // namespace qf::heap

#if defined(__SANITIZE_ADDRESS__)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                         void (*onFree)(const volatile void*));
namespace {
// The sanitizer takes the pair only with both hooks given.
const int g_hooked = __sanitizer_install_malloc_and_free_hooks([](const volatile void*, std::size_t) { counted(); },
                                                               [](const volatile void*) {});
}  // namespace

#else

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void* __libc_valloc(std::size_t);
void* __libc_pvalloc(std::size_t);
void __libc_free(void*);

void* malloc(std::size_t n) {
    counted();
    return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t n) {
    counted();
    return __libc_calloc(count, n);
}
// Growing or moving a block is an allocation; shrinking to nothing is a free.
void* realloc(void* p, std::size_t n) {
    if (n != 0 || !p) counted();
    return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t align, std::size_t n) {
    counted();
    return __libc_memalign(align, n);
}
void* aligned_alloc(std::size_t align, std::size_t n) {
    counted();
    return __libc_memalign(align, n);
}
int posix_memalign(void** out, std::size_t align, std::size_t n) {
    if (align < sizeof(void*) || (align & (align - 1)) != 0) return EINVAL;
    counted();
    void* p = __libc_memalign(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t n) {
    counted();
    return __libc_valloc(n);
}
void* pvalloc(std::size_t n) {
    counted();
    return __libc_pvalloc(n);
}
}

#endif
