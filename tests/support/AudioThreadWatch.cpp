/*
 * Puts counting versions in front of the allocation functions and pthread_mutex_lock, each of
 * which then passes the call on. A flag per thread decides whether a call counts, while the two
 * counters are shared by all watched threads. A caller resets the counts, switches its thread on,
 * runs the code, switches it off and reads them.
 */
#include "tests/support/AudioThreadWatch.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

thread_local bool watching = false;
std::atomic<long> allocations{ 0 };
std::atomic<long> locks{ 0 };

void noteAllocation()
{
    if (watching) allocations.fetch_add(1);
}

}  // namespace

void watchThisThread(bool on)
{
    watching = on;
}

void resetWatchCounts()
{
    allocations = 0;
    locks = 0;
}

long watchedAllocations()
{
    return allocations.load();
}

long watchedLocks()
{
    return locks.load();
}

bool watchCoversLoadedLibraries()
{
    // RTLD_DEFAULT yields the first definition in the global search order. If the program does not
    // export its own, the C library's address is found and the comparison fails.
    return dlsym(RTLD_DEFAULT, "malloc") == reinterpret_cast<void*>(&malloc) &&
           dlsym(RTLD_DEFAULT, "pthread_mutex_lock") == reinterpret_cast<void*>(&pthread_mutex_lock);
}

void* operator new(std::size_t size)
{
    noteAllocation();
    // A size of 0 becomes 1 because new may not return null, which malloc(0) may. This malloc is
    // the one replaced below, so one new counts twice.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

// glibc's own entry points behind malloc, which it keeps for replacements.
// The replacements are exported whatever the visibility the build sets.
#define TAMAROK_EXPORTED __attribute__((visibility("default")))
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);

TAMAROK_EXPORTED void* malloc(size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}
TAMAROK_EXPORTED void* calloc(size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}
TAMAROK_EXPORTED void* realloc(void* p, size_t size)
{
    noteAllocation();
    return __libc_realloc(p, size);
}
TAMAROK_EXPORTED int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using LockFunction = int (*)(pthread_mutex_t*);
    // RTLD_NEXT skips this definition and finds the one behind it; the static keeps the result
    // after the first call.
    static const auto real = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (watching) locks.fetch_add(1);
    return real(mutex);
}
}
