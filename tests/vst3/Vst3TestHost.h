#pragma once
// A VST3 host for the tests: it loads the module from the built bundle as
// hosts do (the DLL under Wine, the shared object natively), makes instances
// through the factory, and gives them the host's side of the interface:
// streams, parameter queues and a component handler that records its calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "vst3/Vst3Abi.h"

// The interface pointer's table.
template <typename Vtbl>
const Vtbl& vtableOf(void* object)
{
    return **static_cast<const Vtbl* const*>(object);
}

// The module: loaded once per program and kept, as hosts keep it.
struct Vst3Module {
    void* library = nullptr;
    FUnknown* factory = nullptr;
    std::string error;
};
const Vst3Module& vst3Module();
std::string vst3ModulePath();
void* vst3ModuleSymbol(const char* name);

// One instance from the factory with every interface it has, released when
// the test ends.
struct Vst3TestInstance {
    void* component = nullptr;
    void* processor = nullptr;
    void* controller = nullptr;
    void* unitInfo = nullptr;

    Vst3TestInstance();
    Vst3TestInstance(const Vst3TestInstance&) = delete;
    Vst3TestInstance& operator=(const Vst3TestInstance&) = delete;
    ~Vst3TestInstance();

    const IComponentVtbl& c() const { return vtableOf<IComponentVtbl>(component); }
    const IAudioProcessorVtbl& p() const { return vtableOf<IAudioProcessorVtbl>(processor); }
    const IEditControllerVtbl& e() const { return vtableOf<IEditControllerVtbl>(controller); }
    const IUnitInfoVtbl& u() const { return vtableOf<IUnitInfoVtbl>(unitInfo); }

    // setupProcessing, setActive and setProcessing as a host starts playing.
    void start(double sampleRate, int32_t maxBlock, int32_t sampleSize = kSample32);
    void stop();
    std::vector<unsigned char> state() const;
};

// A stream over bytes. It can hand out at most `pieceBytes` per read (0: as
// many as asked), and fail every read after `failAfterReads` reads (-1:
// never).
struct MemoryStream {
    const IBStreamVtbl* vtbl;
    std::vector<unsigned char> bytes;
    size_t at = 0;
    int32_t pieceBytes = 0;
    int32_t failAfterReads = -1;
    int32_t reads = 0;

    explicit MemoryStream(std::vector<unsigned char> contents = {});
    IBStream* stream() { return reinterpret_cast<IBStream*>(this); }
};

// The host's parameter changes for one block: one queue per parameter, its
// points in sample order.
struct TestQueue {
    const IParamValueQueueVtbl* vtbl;
    ParamID id;
    std::vector<std::pair<int32_t, ParamValue>> points;
};

struct TestChanges {
    const IParameterChangesVtbl* vtbl;
    std::deque<TestQueue> queues;

    TestChanges();
    void add(ParamID id, int32_t offset, ParamValue value);
    IParameterChanges* changes() { return reinterpret_cast<IParameterChanges*>(this); }
};

// What the plug-in told the host, in order.
struct HandlerCall {
    enum Kind { begin, perform, end, restart, dirty } kind;
    ParamID id;
    double value;
    bool operator==(const HandlerCall&) const = default;
};

struct RecordingHandler;
struct SecondHandlerInterface {
    const IComponentHandler2Vtbl* vtbl;
    RecordingHandler* owner;
};

struct RecordingHandler {
    const IComponentHandlerVtbl* vtbl;
    SecondHandlerInterface second;
    std::vector<HandlerCall> calls;

    RecordingHandler();
    RecordingHandler(const RecordingHandler&) = delete;
    RecordingHandler& operator=(const RecordingHandler&) = delete;
    IComponentHandler* handler() { return reinterpret_cast<IComponentHandler*>(this); }
};

// A stereo block of the host's, the same samples as VST2 buffers and VST3
// buses.
template <typename Sample>
struct StereoBlock {
    std::vector<Sample> left, right;
    Sample* channels[2];
    explicit StereoBlock(int32_t frames) : left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames))
    {
        channels[0] = left.data();
        channels[1] = right.data();
    }
};

// The host's content scale through the view's IPlugViewContentScaleSupport.
tresult setContentScale(IPlugView* view, float factor);
ViewRect viewSize(IPlugView* view);

// A String128 as ASCII, for comparisons.
std::string narrow(const char16* text);
