// The saved state through the host's streams: written as exactly the VST2
// plug-in's chunk, read whole before any of it counts.

#include "vst3/Vst2ProjectState.h"
#include "vst3/Vst3Plugin.h"

namespace {

// Far more than either layout we read: the chunk, or the chunk in a VST2
// project's bank layout.
constexpr int32_t kMostStateBytes = 4096;

// All the stream holds, in as many reads as it takes; false when a read
// fails or the stream holds more than we would ever read.
bool readWholeStream(IBStream* stream, unsigned char (&buffer)[kMostStateBytes], int32_t& size)
{
    size = 0;
    for (;;) {
        int32_t got = 0;
        const int32_t room = kMostStateBytes - size;
        // One byte past a full buffer tells a stream that ends there from
        // one that goes on.
        unsigned char probe = 0;
        void* into = room > 0 ? static_cast<void*>(buffer + size) : static_cast<void*>(&probe);
        if (stream->vtbl->read(stream, into, room > 0 ? room : 1, &got) != kResultOk) return false;
        if (got <= 0) return true;
        if (room <= 0 || got > room) return false;
        size += got;
    }
}

}  // namespace

tresult writeStateToStream(Vst3Plugin& plugin, IBStream* stream)
{
    if (stream == nullptr) return kInvalidArgument;
    void* chunk = nullptr;
    const auto size = static_cast<int32_t>(plugin.dispatch(effGetChunk, 0, 0, &chunk));
    if (chunk == nullptr || size <= 0) return kResultFalse;
    for (int32_t done = 0; done < size;) {
        int32_t written = 0;
        if (stream->vtbl->write(stream, static_cast<unsigned char*>(chunk) + done, size - done, &written) != kResultOk ||
            written <= 0)
            return kResultFalse;
        done += written;
    }
    return kResultOk;
}

tresult readStateFromStream(Vst3Plugin& plugin, IBStream* stream)
{
    if (stream == nullptr) return kInvalidArgument;
    unsigned char bytes[kMostStateBytes];
    int32_t size = 0;
    if (!readWholeStream(stream, bytes, size)) return kResultFalse;

    Vst2ProjectState replaced;
    if (readVst2ProjectState(bytes, static_cast<size_t>(size), plugin.effect->uniqueID, replaced)) {
        if (plugin.dispatch(effSetChunk, 0, static_cast<intptr_t>(replaced.chunkBytes),
                            const_cast<unsigned char*>(replaced.chunk)) == 0)
            return kResultFalse;
        // The host kept its own bypass beside the VST2 plug-in; here it is
        // the plug-in's Bypass.
        if (replaced.bypassed) applyHostValue(plugin, kBypass, 1.0);
        return kResultOk;
    }
    return plugin.dispatch(effSetChunk, 0, size, bytes) != 0 ? kResultOk : kResultFalse;
}
