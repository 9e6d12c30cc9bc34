#pragma once
// The part of the VST 3 binary interface this plug-in speaks, declared from
// the published interface: interface IDs, the order of every vtable's
// methods, struct layouts and constants. Every interface is a pointer to a
// table of plain functions whose first argument is the interface pointer
// itself, the layout COM uses on Windows.
//
// Windows differs from everywhere else in three facts: the calling
// convention, the values of the result codes and the byte order of an ID's
// first eight bytes.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define VST3CALL __stdcall
inline constexpr bool kVst3ComCompatible = true;
#else
#define VST3CALL
inline constexpr bool kVst3ComCompatible = false;
#endif

using tresult = int32_t;
using TBool = uint8_t;
using char16 = char16_t;
using ParamID = uint32_t;
using ParamValue = double;
using SpeakerArrangement = uint64_t;
using String128 = char16[128];

inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = 0;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kNoInterface = kVst3ComCompatible ? static_cast<tresult>(0x80004002u) : -1;
inline constexpr tresult kInvalidArgument = kVst3ComCompatible ? static_cast<tresult>(0x80070057u) : 2;
inline constexpr tresult kNotImplemented = kVst3ComCompatible ? static_cast<tresult>(0x80004001u) : 3;
inline constexpr tresult kNotInitialized = kVst3ComCompatible ? static_cast<tresult>(0x8000FFFFu) : 5;

// An interface or class ID: 16 bytes, written as four 32-bit words. On
// Windows the first word and the halves of the second are stored the way a
// GUID stores them (least significant byte first); elsewhere every word is
// stored most significant byte first.
struct Vst3Uid {
    unsigned char bytes[16];
};

constexpr Vst3Uid makeVst3Uid(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4)
{
    Vst3Uid uid{};
    const uint32_t words[4] = { l1, l2, l3, l4 };
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b) uid.bytes[4 * w + b] = static_cast<unsigned char>(words[w] >> (24 - 8 * b));
    if (kVst3ComCompatible) {
        const Vst3Uid plain = uid;
        const int guidOrder[8] = { 3, 2, 1, 0, 5, 4, 7, 6 };
        for (int i = 0; i < 8; ++i) uid.bytes[i] = plain.bytes[guidOrder[i]];
    }
    return uid;
}

inline constexpr Vst3Uid kFUnknownIid = makeVst3Uid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
inline constexpr Vst3Uid kIPluginBaseIid = makeVst3Uid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
inline constexpr Vst3Uid kIPluginFactoryIid = makeVst3Uid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
inline constexpr Vst3Uid kIPluginFactory2Iid = makeVst3Uid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
inline constexpr Vst3Uid kIPluginFactory3Iid = makeVst3Uid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
inline constexpr Vst3Uid kIComponentIid = makeVst3Uid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
inline constexpr Vst3Uid kIAudioProcessorIid = makeVst3Uid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
inline constexpr Vst3Uid kIProcessContextRequirementsIid = makeVst3Uid(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);
inline constexpr Vst3Uid kIEditControllerIid = makeVst3Uid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
inline constexpr Vst3Uid kIUnitInfoIid = makeVst3Uid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
inline constexpr Vst3Uid kIComponentHandlerIid = makeVst3Uid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
inline constexpr Vst3Uid kIComponentHandler2Iid = makeVst3Uid(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);
inline constexpr Vst3Uid kIBStreamIid = makeVst3Uid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
inline constexpr Vst3Uid kIParameterChangesIid = makeVst3Uid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);
inline constexpr Vst3Uid kIParamValueQueueIid = makeVst3Uid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
inline constexpr Vst3Uid kIPlugViewIid = makeVst3Uid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
inline constexpr Vst3Uid kIPlugFrameIid = makeVst3Uid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
inline constexpr Vst3Uid kIPlugViewContentScaleSupportIid = makeVst3Uid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
// Linux only: the host's run loop and the two handlers it calls back.
inline constexpr Vst3Uid kIRunLoopIid = makeVst3Uid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
inline constexpr Vst3Uid kIEventHandlerIid = makeVst3Uid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
inline constexpr Vst3Uid kITimerHandlerIid = makeVst3Uid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

// Every vtable begins with these three.
#define VST3_FUNKNOWN_METHODS                                                   \
    tresult(VST3CALL* queryInterface)(void* self, const Vst3Uid& iid, void** obj); \
    uint32_t(VST3CALL* addRef)(void* self);                                     \
    uint32_t(VST3CALL* release)(void* self)

struct FUnknownVtbl {
    VST3_FUNKNOWN_METHODS;
};
struct FUnknown {
    const FUnknownVtbl* vtbl;
};

// The factory.
inline constexpr int32_t kFactoryFlagsUnicode = 1 << 4;
inline constexpr int32_t kManyInstances = 0x7FFFFFFF;

struct PFactoryInfo {
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};
struct PClassInfo {
    Vst3Uid cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};
struct PClassInfo2 {
    Vst3Uid cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};
struct PClassInfoW {
    Vst3Uid cid;
    int32_t cardinality;
    char category[32];
    char16 name[64];
    uint32_t classFlags;
    char subCategories[128];
    char16 vendor[64];
    char16 version[64];
    char16 sdkVersion[64];
};
static_assert(sizeof(PFactoryInfo) == 452);
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(offsetof(PClassInfoW, classFlags) == 180);
static_assert(sizeof(PClassInfoW) == 696);

struct IPluginFactory3Vtbl {
    VST3_FUNKNOWN_METHODS;
    tresult(VST3CALL* getFactoryInfo)(void* self, PFactoryInfo* info);
    int32_t(VST3CALL* countClasses)(void* self);
    tresult(VST3CALL* getClassInfo)(void* self, int32_t index, PClassInfo* info);
    tresult(VST3CALL* createInstance)(void* self, const char* cid, const char* iid, void** obj);
    tresult(VST3CALL* getClassInfo2)(void* self, int32_t index, PClassInfo2* info);
    tresult(VST3CALL* getClassInfoUnicode)(void* self, int32_t index, PClassInfoW* info);
    tresult(VST3CALL* setHostContext)(void* self, FUnknown* context);
};

// Streams the host hands us for the state.
inline constexpr int32_t kIBSeekSet = 0;
inline constexpr int32_t kIBSeekCur = 1;
inline constexpr int32_t kIBSeekEnd = 2;

struct IBStreamVtbl {
    VST3_FUNKNOWN_METHODS;
    tresult(VST3CALL* read)(void* self, void* buffer, int32_t numBytes, int32_t* numBytesRead);
    tresult(VST3CALL* write)(void* self, void* buffer, int32_t numBytes, int32_t* numBytesWritten);
    tresult(VST3CALL* seek)(void* self, int64_t pos, int32_t mode, int64_t* result);
    tresult(VST3CALL* tell)(void* self, int64_t* pos);
};
struct IBStream {
    const IBStreamVtbl* vtbl;
};

// The component: buses, activation and state.
inline constexpr int32_t kMediaAudio = 0;
inline constexpr int32_t kMediaEvent = 1;
inline constexpr int32_t kDirectionInput = 0;
inline constexpr int32_t kDirectionOutput = 1;
inline constexpr int32_t kMainBus = 0;
inline constexpr uint32_t kDefaultActive = 1;

struct BusInfo {
    int32_t mediaType;
    int32_t direction;
    int32_t channelCount;
    String128 name;
    int32_t busType;
    uint32_t flags;
};
static_assert(sizeof(BusInfo) == 276);

struct RoutingInfo {
    int32_t mediaType;
    int32_t busIndex;
    int32_t channel;
};

struct IComponentVtbl {
    VST3_FUNKNOWN_METHODS;
    tresult(VST3CALL* initialize)(void* self, FUnknown* context);
    tresult(VST3CALL* terminate)(void* self);
    tresult(VST3CALL* getControllerClassId)(void* self, Vst3Uid& classId);
    tresult(VST3CALL* setIoMode)(void* self, int32_t mode);
    int32_t(VST3CALL* getBusCount)(void* self, int32_t type, int32_t dir);
    tresult(VST3CALL* getBusInfo)(void* self, int32_t type, int32_t dir, int32_t index, BusInfo* bus);
    tresult(VST3CALL* getRoutingInfo)(void* self, RoutingInfo* inInfo, RoutingInfo* outInfo);
    tresult(VST3CALL* activateBus)(void* self, int32_t type, int32_t dir, int32_t index, TBool state);
    tresult(VST3CALL* setActive)(void* self, TBool state);
    tresult(VST3CALL* setState)(void* self, IBStream* state);
    tresult(VST3CALL* getState)(void* self, IBStream* state);
};

// Processing.
inline constexpr SpeakerArrangement kArrangementMono = 1ull << 19;
inline constexpr SpeakerArrangement kArrangementStereo = (1ull << 0) | (1ull << 1);
inline constexpr int32_t kSample32 = 0;
inline constexpr int32_t kSample64 = 1;
inline constexpr uint32_t kNoTail = 0;

struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    double sampleRate;
};
static_assert(offsetof(ProcessSetup, sampleRate) == 16);

struct AudioBusBuffers {
    int32_t numChannels;
    uint64_t silenceFlags;
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};
static_assert(sizeof(AudioBusBuffers) == 24);

struct IParamValueQueueVtbl {
    VST3_FUNKNOWN_METHODS;
    ParamID(VST3CALL* getParameterId)(void* self);
    int32_t(VST3CALL* getPointCount)(void* self);
    tresult(VST3CALL* getPoint)(void* self, int32_t index, int32_t& sampleOffset, ParamValue& value);
    tresult(VST3CALL* addPoint)(void* self, int32_t sampleOffset, ParamValue value, int32_t& index);
};
struct IParamValueQueue {
    const IParamValueQueueVtbl* vtbl;
};

struct IParameterChangesVtbl {
    VST3_FUNKNOWN_METHODS;
    int32_t(VST3CALL* getParameterCount)(void* self);
    IParamValueQueue*(VST3CALL* getParameterData)(void* self, int32_t index);
    IParamValueQueue*(VST3CALL* addParameterData)(void* self, const ParamID& id, int32_t& index);
};
struct IParameterChanges {
    const IParameterChangesVtbl* vtbl;
};

struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;
    int32_t numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    void* inputEvents;
    void* outputEvents;
    void* processContext;
};
static_assert(offsetof(ProcessData, inputs) == 24);
static_assert(sizeof(ProcessData) == 80);

struct IAudioProcessorVtbl {
    VST3_FUNKNOWN_METHODS;
    tresult(VST3CALL* setBusArrangements)(void* self, SpeakerArrangement* inputs, int32_t numIns,
                                          SpeakerArrangement* outputs, int32_t numOuts);
    tresult(VST3CALL* getBusArrangement)(void* self, int32_t dir, int32_t index, SpeakerArrangement& arr);
    tresult(VST3CALL* canProcessSampleSize)(void* self, int32_t symbolicSampleSize);
    uint32_t(VST3CALL* getLatencySamples)(void* self);
    tresult(VST3CALL* setupProcessing)(void* self, ProcessSetup& setup);
    tresult(VST3CALL* setProcessing)(void* self, TBool state);
    tresult(VST3CALL* process)(void* self, ProcessData& data);
    uint32_t(VST3CALL* getTailSamples)(void* self);
};

struct IProcessContextRequirementsVtbl {
    VST3_FUNKNOWN_METHODS;
    uint32_t(VST3CALL* getProcessContextRequirements)(void* self);
};

// The edit controller.
inline constexpr int32_t kCanAutomate = 1 << 0;
inline constexpr int32_t kIsList = 1 << 3;
inline constexpr int32_t kIsProgramChange = 1 << 15;
inline constexpr int32_t kIsBypass = 1 << 16;
inline constexpr int32_t kParamValuesChanged = 1 << 2;
inline constexpr int32_t kRootUnitId = 0;
inline constexpr int32_t kNoParentUnitId = -1;

struct ParameterInfo3 {
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32_t stepCount;
    ParamValue defaultNormalizedValue;
    int32_t unitId;
    int32_t flags;
};
static_assert(offsetof(ParameterInfo3, defaultNormalizedValue) == 776);
static_assert(sizeof(ParameterInfo3) == 792);

struct IComponentHandlerVtbl {
    VST3_FUNKNOWN_METHODS;
    tresult(VST3CALL* beginEdit)(void* self, ParamID id);
    tresult(VST3CALL* performEdit)(void* self, ParamID id, ParamValue valueNormalized);
    tresult(VST3CALL* endEdit)(void* self, ParamID id);
    tresult(VST3CALL* restartComponent)(void* self, int32_t flags);
};
struct IComponentHandler {
    const IComponentHandlerVtbl* vtbl;
};

struct IComponentHandler2Vtbl {
    VST3_FUNKNOWN_METHODS;
    tresult(VST3CALL* setDirty)(void* self, TBool state);
    tresult(VST3CALL* requestOpenEditor)(void* self, const char* name);
    tresult(VST3CALL* startGroupEdit)(void* self);
    tresult(VST3CALL* finishGroupEdit)(void* self);
};
struct IComponentHandler2 {
    const IComponentHandler2Vtbl* vtbl;
};

struct IPlugView;

struct IEditControllerVtbl {
    VST3_FUNKNOWN_METHODS;
    tresult(VST3CALL* initialize)(void* self, FUnknown* context);
    tresult(VST3CALL* terminate)(void* self);
    tresult(VST3CALL* setComponentState)(void* self, IBStream* state);
    tresult(VST3CALL* setState)(void* self, IBStream* state);
    tresult(VST3CALL* getState)(void* self, IBStream* state);
    int32_t(VST3CALL* getParameterCount)(void* self);
    tresult(VST3CALL* getParameterInfo)(void* self, int32_t paramIndex, ParameterInfo3& info);
    tresult(VST3CALL* getParamStringByValue)(void* self, ParamID id, ParamValue valueNormalized, String128 string);
    tresult(VST3CALL* getParamValueByString)(void* self, ParamID id, char16* string, ParamValue& valueNormalized);
    ParamValue(VST3CALL* normalizedParamToPlain)(void* self, ParamID id, ParamValue valueNormalized);
    ParamValue(VST3CALL* plainParamToNormalized)(void* self, ParamID id, ParamValue plainValue);
    ParamValue(VST3CALL* getParamNormalized)(void* self, ParamID id);
    tresult(VST3CALL* setParamNormalized)(void* self, ParamID id, ParamValue value);
    tresult(VST3CALL* setComponentHandler)(void* self, IComponentHandler* handler);
    IPlugView*(VST3CALL* createView)(void* self, const char* name);
};

// Units and program lists.
struct UnitInfo {
    int32_t id;
    int32_t parentUnitId;
    String128 name;
    int32_t programListId;
};
struct ProgramListInfo {
    int32_t id;
    String128 name;
    int32_t programCount;
};
static_assert(sizeof(UnitInfo) == 268);
static_assert(sizeof(ProgramListInfo) == 264);

struct IUnitInfoVtbl {
    VST3_FUNKNOWN_METHODS;
    int32_t(VST3CALL* getUnitCount)(void* self);
    tresult(VST3CALL* getUnitInfo)(void* self, int32_t unitIndex, UnitInfo& info);
    int32_t(VST3CALL* getProgramListCount)(void* self);
    tresult(VST3CALL* getProgramListInfo)(void* self, int32_t listIndex, ProgramListInfo& info);
    tresult(VST3CALL* getProgramName)(void* self, int32_t listId, int32_t programIndex, String128 name);
    tresult(VST3CALL* getProgramInfo)(void* self, int32_t listId, int32_t programIndex, const char* attributeId,
                                      String128 attributeValue);
    tresult(VST3CALL* hasProgramPitchNames)(void* self, int32_t listId, int32_t programIndex);
    tresult(VST3CALL* getProgramPitchName)(void* self, int32_t listId, int32_t programIndex, int16_t midiPitch,
                                           String128 name);
    int32_t(VST3CALL* getSelectedUnit)(void* self);
    tresult(VST3CALL* selectUnit)(void* self, int32_t unitId);
    tresult(VST3CALL* getUnitByBus)(void* self, int32_t type, int32_t dir, int32_t busIndex, int32_t channel,
                                    int32_t& unitId);
    tresult(VST3CALL* setUnitProgramData)(void* self, int32_t listOrUnitId, int32_t programIndex, IBStream* data);
};

// The editor's view and the host's frame around it.
inline constexpr char kPlatformTypeHwnd[] = "HWND";
inline constexpr char kPlatformTypeX11EmbedWindowId[] = "X11EmbedWindowID";
inline constexpr char kViewTypeEditor[] = "editor";

struct ViewRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

struct IPlugFrame;

struct IPlugViewVtbl {
    VST3_FUNKNOWN_METHODS;
    tresult(VST3CALL* isPlatformTypeSupported)(void* self, const char* type);
    tresult(VST3CALL* attached)(void* self, void* parent, const char* type);
    tresult(VST3CALL* removed)(void* self);
    tresult(VST3CALL* onWheel)(void* self, float distance);
    tresult(VST3CALL* onKeyDown)(void* self, char16 key, int16_t keyCode, int16_t modifiers);
    tresult(VST3CALL* onKeyUp)(void* self, char16 key, int16_t keyCode, int16_t modifiers);
    tresult(VST3CALL* getSize)(void* self, ViewRect* size);
    tresult(VST3CALL* onSize)(void* self, ViewRect* newSize);
    tresult(VST3CALL* onFocus)(void* self, TBool state);
    tresult(VST3CALL* setFrame)(void* self, IPlugFrame* frame);
    tresult(VST3CALL* canResize)(void* self);
    tresult(VST3CALL* checkSizeConstraint)(void* self, ViewRect* rect);
};
struct IPlugView {
    const IPlugViewVtbl* vtbl;
};

struct IPlugViewContentScaleSupportVtbl {
    VST3_FUNKNOWN_METHODS;
    tresult(VST3CALL* setContentScaleFactor)(void* self, float factor);
};

struct IPlugFrameVtbl {
    VST3_FUNKNOWN_METHODS;
    tresult(VST3CALL* resizeView)(void* self, IPlugView* view, ViewRect* newSize);
};
struct IPlugFrame {
    const IPlugFrameVtbl* vtbl;
};

struct IEventHandlerVtbl {
    VST3_FUNKNOWN_METHODS;
    void(VST3CALL* onFDIsSet)(void* self, int fd);
};
struct IEventHandler {
    const IEventHandlerVtbl* vtbl;
};

struct ITimerHandlerVtbl {
    VST3_FUNKNOWN_METHODS;
    void(VST3CALL* onTimer)(void* self);
};
struct ITimerHandler {
    const ITimerHandlerVtbl* vtbl;
};

struct IRunLoopVtbl {
    VST3_FUNKNOWN_METHODS;
    tresult(VST3CALL* registerEventHandler)(void* self, IEventHandler* handler, int fd);
    tresult(VST3CALL* unregisterEventHandler)(void* self, IEventHandler* handler);
    tresult(VST3CALL* registerTimer)(void* self, ITimerHandler* handler, uint64_t milliseconds);
    tresult(VST3CALL* unregisterTimer)(void* self, ITimerHandler* handler);
};
struct IRunLoop {
    const IRunLoopVtbl* vtbl;
};
