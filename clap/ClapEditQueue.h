#pragma once
// The editor's edits on their way to the host: written on the main thread,
// read by whichever thread the host runs process or flush on. One writer and
// one reader, no lock and no allocation; when full, further edits wait in
// the parameter store, where they already are, and only their events are
// lost.

#include <array>
#include <atomic>
#include <cstdint>

struct ClapEdit {
    enum Kind : uint8_t { begin, value, end } kind = value;
    uint32_t paramId = 0;
    double plainValue = 0.0;
};

struct ClapEditQueue {
    static constexpr uint32_t kCapacity = 512;
    std::array<ClapEdit, kCapacity> slots{};
    std::atomic<uint32_t> written{ 0 };
    std::atomic<uint32_t> read{ 0 };

    bool push(const ClapEdit& edit)
    {
        const uint32_t w = written.load(std::memory_order_relaxed);
        if (w - read.load(std::memory_order_acquire) == kCapacity) return false;
        slots[w % kCapacity] = edit;
        written.store(w + 1, std::memory_order_release);
        return true;
    }
    bool pop(ClapEdit& edit)
    {
        const uint32_t r = read.load(std::memory_order_relaxed);
        if (r == written.load(std::memory_order_acquire)) return false;
        edit = slots[r % kCapacity];
        read.store(r + 1, std::memory_order_release);
        return true;
    }
};
