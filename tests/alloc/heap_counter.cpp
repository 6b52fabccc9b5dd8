// Without the sanitizer the C allocator's entry points are replaced here and forwarded to the C
// library's own; operator new reaches them through malloc. Under the address sanitizer, which
// replaces them itself, its allocation hook sees every allocation instead.
#include "heap_counter.hpp"

#include <LinearMath/btAlignedAllocator.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

namespace {

std::atomic<long> g_allocations{0};
std::atomic<long> g_physics{0};
std::atomic<bool> g_trace{false};
thread_local bool t_inTrace = false;

void counted() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (!g_trace.load(std::memory_order_relaxed) || t_inTrace) return;
    t_inTrace = true;  // the backtrace may allocate on its first use
    void* frames[24];
    const int n = backtrace(frames, 24);
    backtrace_symbols_fd(frames, n, 2);
    (void)!write(2, "----\n", 5);
    t_inTrace = false;
}

// The physics library's allocations pass through here on their way to malloc, which counts them.
void* physicsAlloc(std::size_t n) {
    g_physics.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void physicsFree(void* p) { std::free(p); }

// Installed before any physics world exists, so every block it frees came from physicsAlloc.
const bool g_physicsCounted = [] {
    btAlignedAllocSetCustom(physicsAlloc, physicsFree);
    // Loads the unwinder now rather than inside an allocation.
    void* frame[1];
    backtrace(frame, 1);
    return true;
}();

}  // namespace

namespace qf::heap {
long allocations() { return g_allocations.load(); }
long physicsAllocations() { return g_physics.load(); }
void setTrace(bool on) { g_trace.store(on); }
}  // namespace qf::heap

#if defined(__SANITIZE_ADDRESS__)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                          void (*onFree)(const volatile void*));
namespace {
const int g_hooked = __sanitizer_install_malloc_and_free_hooks([](const volatile void*, std::size_t) { counted(); },
                                                               nullptr);
}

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
