#pragma once
// One VST3 instance: a single component that is processor and edit
// controller at once, over the VST2 plug-in's own instance, driven through
// its header as a VST2 host drives it. Parameters, programs, the state
// chunk, the look and the zoom all live on that one instance, so the
// controller, the processor and any view always agree.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "plugin/PluginInstance.h"
#include "vst3/Vst3Abi.h"

struct Vst3View;

// An interface pointer the host holds: the vtable first, as the binary
// interface wants, then the object that answers it.
struct Vst3Interface {
    const void* vtbl;
    void* object;
};

// What queryInterface hands out for one IID.
struct InterfaceEntry {
    const Vst3Uid* iid;
    Vst3Interface* slot;
};

// The one answer to queryInterface for every object: the entry whose IID
// matches, counted; kNoInterface and a null pointer otherwise.
tresult answerQuery(const InterfaceEntry* entries, size_t count, const Vst3Uid& iid, void** obj,
                    std::atomic<uint32_t>& references);

inline bool sameUid(const Vst3Uid& a, const Vst3Uid& b)
{
    for (size_t i = 0; i < sizeof a.bytes; ++i)
        if (a.bytes[i] != b.bytes[i]) return false;
    return true;
}

// The program-change parameter beside the eleven, whose IDs are their VST2
// indices. Fixed forever: hosts keep it in projects.
constexpr ParamID kProgramParamId = 0x5072676D;  // 'Prgm'
constexpr int32_t kFactoryProgramListId = 1;
constexpr int32_t kVst3ParameterCount = kParameterCount + 1;

struct Vst3Plugin {
    Vst3Interface component{};
    Vst3Interface processor{};
    Vst3Interface controller{};
    Vst3Interface unitInfo{};
    Vst3Interface contextRequirements{};
    std::atomic<uint32_t> references{ 1 };

    AEffect* effect = nullptr;                         // owning: closed with effClose
    IComponentHandler* componentHandler = nullptr;     // counted
    IComponentHandler2* componentHandler2 = nullptr;   // counted; null where the host has none
    Vst3View* attachedView = nullptr;                  // the view whose editor is open now

    SpeakerArrangement arrangement = kArrangementStereo;  // the same on the input and the output
    int32_t maxSamplesPerBlock = 0;
    bool active = false;
    // Between setProcessing(true) and (false) the processor's parameter
    // queues are the only writer of the values the host automates.
    std::atomic<bool> processing{ false };
    // A program was chosen: the next process call tells the host every
    // value it set, as output parameter changes. Calling the host back from
    // inside its own program change would re-enter it; some hosts lock there.
    std::atomic<bool> programValuesToTell{ false };

    PluginInstance& instance() { return instanceOf(effect); }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
};

inline Vst3Plugin& pluginOf(void* self)
{
    return *static_cast<Vst3Plugin*>(static_cast<Vst3Interface*>(self)->object);
}

// A new instance with one reference, or null when memory runs out.
Vst3Plugin* createVst3Plugin();
uint32_t addPluginReference(Vst3Plugin& plugin);
uint32_t releasePlugin(Vst3Plugin& plugin);
tresult queryPlugin(Vst3Plugin& plugin, const Vst3Uid& iid, void** obj);

// What every interface of the instance answers alike: the FUnknown trio,
// and initialize and terminate of IComponent and IEditController. The
// instance exists from the factory on; initialize and terminate may come in
// any number and order.
tresult VST3CALL pluginQueryInterface(void* self, const Vst3Uid& iid, void** obj);
uint32_t VST3CALL pluginAddRef(void* self);
uint32_t VST3CALL pluginRelease(void* self);
tresult VST3CALL pluginInitialize(void* self, FUnknown* context);
tresult VST3CALL pluginTerminate(void* self);

// The interface tables, one file each.
extern const IComponentVtbl kComponentVtbl;
extern const IAudioProcessorVtbl kAudioProcessorVtbl;
extern const IProcessContextRequirementsVtbl kContextRequirementsVtbl;
extern const IEditControllerVtbl kEditControllerVtbl;
extern const IUnitInfoVtbl kUnitInfoVtbl;

// The state the host saves: exactly the VST2 plug-in's chunk. A stream that
// holds the chunk, or the VST2 plug-in's project state as a host hands it to
// the VST3 that replaces it, is read whole before anything changes.
tresult writeStateToStream(Vst3Plugin& plugin, IBStream* stream);
tresult readStateFromStream(Vst3Plugin& plugin, IBStream* stream);

// Sets a value the way the host's automation does; IDs that are no
// parameter are passed over, and a program change loads the program.
void applyHostValue(Vst3Plugin& plugin, ParamID id, ParamValue value);

// The editor view the controller hands out, or null.
IPlugView* createVst3View(Vst3Plugin& plugin);
// Asks the host's frame of the attached view for a new size; whether it
// agreed.
bool resizeAttachedView(Vst3Plugin& plugin, int32_t width, int32_t height);
