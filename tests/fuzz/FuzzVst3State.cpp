// A saved state through the VST3 component's setState, from a host's stream
// that hands out the bytes in pieces and may fail part of the way. Either
// the state is taken and the store stays valid, or setState refuses it and
// the plug-in's saved state is as it was.
//
// The input's first byte is the read that fails (from 0x10 on: none), its
// second says how many piece sizes follow (0 to 7; none: every read gets
// all it asks for), each the most one read hands out (0: all it asks for).
// The stream's bytes are the rest.

#include <algorithm>
#include <vector>

#include "tests/fuzz/FuzzInvariants.h"
#include "vst3/Vst3ClassInfo.h"
#include "vst3/Vst3Plugin.h"

extern "C" FUnknown* GetPluginFactory();

namespace {

struct PiecedStream {
    const IBStreamVtbl* vtbl;
    std::vector<unsigned char> bytes;
    size_t at = 0;
    std::vector<uint8_t> pieces;
    int32_t failingRead = -1;
    int32_t reads = 0;
};

PiecedStream& streamOf(void* self)
{
    return *static_cast<PiecedStream*>(self);
}

tresult VST3CALL noInterface(void*, const Vst3Uid&, void** obj)
{
    if (obj != nullptr) *obj = nullptr;
    return kNoInterface;
}

uint32_t VST3CALL oneReference(void*)
{
    return 1;
}

tresult VST3CALL readPiece(void* self, void* buffer, int32_t numBytes, int32_t* numBytesRead)
{
    PiecedStream& s = streamOf(self);
    const int32_t read = s.reads++;
    if (read == s.failingRead) return kResultFalse;
    if (numBytes < 0 || buffer == nullptr) return kInvalidArgument;
    size_t count = std::min(static_cast<size_t>(numBytes), s.bytes.size() - s.at);
    if (!s.pieces.empty()) {
        const uint8_t piece = s.pieces[static_cast<size_t>(read) % s.pieces.size()];
        if (piece != 0) count = std::min<size_t>(count, piece);
    }
    std::copy_n(s.bytes.begin() + static_cast<std::ptrdiff_t>(s.at), count, static_cast<unsigned char*>(buffer));
    s.at += count;
    if (numBytesRead != nullptr) *numBytesRead = static_cast<int32_t>(count);
    return kResultOk;
}

tresult VST3CALL refuseWrite(void*, void*, int32_t, int32_t*)
{
    return kResultFalse;
}

tresult VST3CALL seekTo(void* self, int64_t pos, int32_t mode, int64_t* result)
{
    PiecedStream& s = streamOf(self);
    const int64_t base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? static_cast<int64_t>(s.at)
                                                                     : static_cast<int64_t>(s.bytes.size());
    const int64_t to = base + pos;
    if (to < 0 || to > static_cast<int64_t>(s.bytes.size())) return kResultFalse;
    s.at = static_cast<size_t>(to);
    if (result != nullptr) *result = to;
    return kResultOk;
}

tresult VST3CALL tellAt(void* self, int64_t* pos)
{
    if (pos != nullptr) *pos = static_cast<int64_t>(streamOf(self).at);
    return kResultOk;
}

const IBStreamVtbl kPiecedStreamVtbl = { noInterface, oneReference, oneReference, readPiece, refuseWrite, seekTo, tellAt };

PiecedStream streamFrom(const uint8_t* data, size_t size)
{
    PiecedStream stream{};
    stream.vtbl = &kPiecedStreamVtbl;
    size_t at = 0;
    if (at < size && data[at] < 0x10) stream.failingRead = data[at];
    ++at;
    const size_t pieceCount = at < size ? data[at] % 8 : 0;
    ++at;
    for (size_t i = 0; i < pieceCount && at < size; ++i) stream.pieces.push_back(data[at++]);
    if (at < size) stream.bytes.assign(data + at, data + size);
    return stream;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The instance as a host makes it: from the module's exported factory.
    FUnknown* factory = GetPluginFactory();
    const auto& f = **reinterpret_cast<const IPluginFactory3Vtbl* const*>(factory);
    void* component = nullptr;
    if (f.createInstance(factory, reinterpret_cast<const char*>(&kProcessorClassId),
                         reinterpret_cast<const char*>(&kIComponentIid), &component) != kResultOk)
        std::abort();
    const IComponentVtbl& c = **static_cast<const IComponentVtbl* const*>(component);
    c.initialize(component, nullptr);
    AEffect* effect = pluginOf(component).effect;
    loadUnusualState(effect);
    const std::vector<unsigned char> before = savedChunk(effect);

    PiecedStream stream = streamFrom(data, size);
    const tresult result = c.setState(component, reinterpret_cast<IBStream*>(&stream));
    requireStoreInvariant(instanceOf(effect));
    requireSavedState(result == kResultOk, before, effect);

    c.terminate(component);
    c.release(component);
    return 0;
}
