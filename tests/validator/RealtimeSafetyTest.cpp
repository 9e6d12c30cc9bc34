// The audio path must not allocate or lock. This program replaces the global
// allocation functions (and on Linux malloc and the mutex lock) with counting
// versions, and counts only what the thread under watch does while it runs
// process calls and parameter automation on the real plug-in library.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <random>
#include <thread>
#include <vector>

#include "plugin/Parameters.h"
#include "tests/support/PluginLibrary.h"
#include "tests/support/RecordingHost.h"

#if defined(__linux__)
#define TAMAROK_HOOK_LIBC 1
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace {

thread_local bool watching = false;
std::atomic<long> allocations{ 0 };
std::atomic<long> locks{ 0 };

void noteAllocation()
{
    if (watching) allocations.fetch_add(1);
}

}  // namespace

void* operator new(std::size_t size)
{
    noteAllocation();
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

#if defined(TAMAROK_HOOK_LIBC)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);

void* malloc(size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size)
{
    noteAllocation();
    return __libc_realloc(p, size);
}
int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    using LockFunction = int (*)(pthread_mutex_t*);
    static const auto real = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (watching) locks.fetch_add(1);
    return real(mutex);
}
}
#endif

TEST(RealtimeSafety, TheHooksSeeWhatTheyCount)
{
    allocations = 0;
    locks = 0;
    std::mutex mutex;
    watching = true;
    auto* probe = new std::vector<int>(100);
    void* raw = std::malloc(16);
    mutex.lock();
    mutex.unlock();
    watching = false;
    delete probe;
    std::free(raw);
    EXPECT_GE(allocations.load(), 1);
#if defined(TAMAROK_HOOK_LIBC)
    EXPECT_GE(allocations.load(), 2);
    EXPECT_EQ(locks.load(), 1);
#endif
}

#if defined(TAMAROK_HOOK_LIBC)
namespace {

// Answers without recording, so that only the library allocates.
intptr_t VSTCALLBACK quietHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

}  // namespace

TEST(RealtimeSafety, TheHooksSeeWhatTheLibraryDoes)
{
    // The library carries its own C++ runtime, whose operator new our
    // replacements never see; but its calls into the C library bind, as any
    // loaded object's do, to the first definition in the program's global
    // scope, which is ours.
    const PluginEntry entry = pluginEntry();
    ASSERT_NE(entry, nullptr) << pluginLoadError();
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "malloc"), reinterpret_cast<void*>(&malloc));
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "pthread_mutex_lock"), reinterpret_cast<void*>(&pthread_mutex_lock));
    allocations = 0;
    watching = true;
    AEffect* effect = entry(quietHost);  // the instance is allocated inside the library
    watching = false;
    ASSERT_NE(effect, nullptr);
    EXPECT_GE(allocations.load(), 1);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}
#endif

TEST(RealtimeSafety, AudioThreadNeitherAllocatesNorLocks)
{
    const PluginEntry entry = pluginEntry();
    ASSERT_NE(entry, nullptr) << pluginLoadError();
    AEffect* effect = entry(RecordingHost::callback);
    ASSERT_NE(effect, nullptr);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    std::vector<float> left(4096, 0.25f), right(4096, -0.25f);
    std::vector<double> dleft(4096, 0.5), dright(4096, -0.5);
    allocations = 0;
    locks = 0;

    std::thread audio([&] {
        std::mt19937 generator(1);
        std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
        float* ins[] = { left.data(), right.data() };
        double* dins[] = { dleft.data(), dright.data() };
        watching = true;
        for (int block = 0; block < 3000; ++block) {
            const int32_t frames = static_cast<int32_t>(generator() % 4097);
            for (int c = 0; c < 3; ++c) effect->setParameter(effect, static_cast<int32_t>(generator() % 11), uniform(generator));
            (void)effect->getParameter(effect, kCentre);
            switch (block % 3) {
            case 0: effect->processReplacing(effect, ins, ins, frames); break;
            case 1: effect->process(effect, ins, ins, frames); break;
            default: effect->processDoubleReplacing(effect, dins, dins, frames); break;
            }
        }
        watching = false;
    });
    audio.join();
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(locks.load(), 0);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}
