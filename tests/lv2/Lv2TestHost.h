#pragma once
// The LV2 bundle as a host reaches it through liblilv: a world that knows
// only the bundle's folder, the plug-in found by its URI, and instances whose
// every port is connected to a buffer of the host's own. Port indices and
// default values come from the bundle's Turtle files, as a host reads them.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "plugin/Parameters.h"
#include "tests/support/DllHost.h"

inline constexpr char kPluginUri[] = "urn:tamarok84:filter";
inline constexpr char kAppearanceUri[] = "urn:tamarok84:filter#appearance";
inline constexpr char kProgramUri[] = "urn:tamarok84:filter#program";
// The panel's messages between the UI and the plug-in, and the zoom's key.
inline constexpr char kPanelUri[] = "urn:tamarok84:filter#Panel";
inline constexpr char kPanelRequestUri[] = "urn:tamarok84:filter#PanelRequest";
inline constexpr char kZoomUri[] = "urn:tamarok84:filter#zoom";

// The control ports' symbols, in the order of the VST2 plug-in's parameters.
inline constexpr const char* kControlSymbols[] = {
    "rate", "centre", "depth", "blend", "resonance", "input", "output", "enabled", "waveform", "mode", "range",
};
static_assert(std::size(kControlSymbols) == kParameterCount);

struct Lv2Host {
    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    std::string loadError;  // empty when the plug-in was found
    // URID n names uris[n - 1]; a deque keeps each string where it is, so
    // unmap's answers stay valid.
    std::deque<std::string> uris;
    LV2_URID_Map map{};
    LV2_URID_Unmap unmap{};
    LV2_Feature mapFeature{};
    LV2_Feature unmapFeature{};
    const LV2_Feature* features[3] = {};
    std::vector<float> defaults;  // lv2:default of every port, NaN where it has none
    // Port indices looked up by symbol once, so that connecting a port
    // costs the audio thread nothing.
    uint32_t audioInputs[2] = {};
    uint32_t audioOutputs[2] = {};
    uint32_t controlPorts[kParameterCount] = {};
    uint32_t positionPort = 0;
    uint32_t controlMessagePort = 0;
    uint32_t notifyPort = 0;

    Lv2Host();  // loads the bundle
    Lv2Host(const Lv2Host&) = delete;
    Lv2Host& operator=(const Lv2Host&) = delete;

    LV2_URID urid(const char* uri) { return map.map(map.handle, uri); }
    uint32_t controlPort(int32_t parameter) const { return controlPorts[parameter]; }
};

// Made once per program, as a host makes its world once.
Lv2Host& lv2Host();

// A saved integer as the plug-in's state interface hands it over.
struct SavedValue {
    LV2_URID type = 0;
    std::vector<uint8_t> bytes;
};
using SavedValues = std::map<LV2_URID, SavedValue>;

// One instance with the host's buffers on its ports: controls start at the
// bundle's defaults; audio ports are connected per call to run.
struct Lv2Instance {
    static constexpr uint32_t kAtomBufferBytes = 4096;

    LilvInstance* instance = nullptr;
    std::vector<float> controls = std::vector<float>(kParameterCount);
    float* connectedControls = controls.data();  // where the control ports are connected now
    float position = -1.0f;
    bool active = false;
    alignas(LV2_Atom_Event) uint8_t controlBuffer[kAtomBufferBytes] = {};
    alignas(LV2_Atom_Event) uint8_t notifyBuffer[kAtomBufferBytes] = {};
    uint32_t notifyCapacity = kAtomBufferBytes;  // what the host tells the plug-in it may write
    bool notifyConnected = true;
    // What Panel messages on the notify port carried, each in the order heard.
    std::vector<int32_t> appearancesHeard;
    std::vector<double> zoomsHeard;

    explicit Lv2Instance(double sampleRate);
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;
    ~Lv2Instance();

    float& control(int32_t parameter) { return connectedControls[parameter]; }
    void connectControls(float* values);  // kParameterCount floats, in parameter order
    void disconnectOptionalPorts();       // control, notify and position
    void activate();
    void deactivate();

    // Runs one block on the given buffers (null leaves a port as it was).
    // The control port carries the messages queued since the last run; the
    // notify port is read afterwards.
    void run(const float* inLeft, const float* inRight, float* outLeft, float* outRight, uint32_t frames);
    // run's three steps, for a caller that watches the middle one alone.
    void prepareAtomPorts();
    void connectAudio(const float* inLeft, const float* inRight, float* outLeft, float* outRight);
    void readAtomPorts();
    void sendAppearance(int32_t appearance);  // a Panel with the look, queued for the next run
    void sendZoom(double zoom);               // a Panel with the zoom
    void askForPanel();                       // a PanelRequest
    void queueAtom(const LV2_Atom* atom, int64_t frames = 0);  // any message, in its own event
    // An object of the given type with the given keys and values. A damaged
    // one says it holds `declaredBytes` (when not 0) and keeps only those.
    struct Property {
        LV2_URID key;
        const LV2_Atom* value;
    };
    void queueObject(LV2_URID otype, const std::vector<Property>& properties, uint32_t declaredBytes = 0,
                     int64_t frames = 0);

    const LV2_State_Interface* stateInterface() const;
    // The state interface's save, with a store function of the host's own.
    SavedValues saveDirectly() const;
    LilvState* saveThroughLilv();
    void restoreThroughLilv(const LilvState* state);
};

// Runs the whole input through the instance in blocks of the given sizes,
// taken in turn (0 is a run of no frames).
StereoBuffer<float> renderLv2(Lv2Instance& lv2, const StereoBuffer<float>& input, const std::vector<uint32_t>& blockSizes);

// The preset of the given label, loaded from the bundle; null when missing.
LilvState* loadPreset(const char* label);

// Irregular block sizes from 0 to 4096 frames, the same for every call.
std::vector<uint32_t> irregularBlockSizes();
