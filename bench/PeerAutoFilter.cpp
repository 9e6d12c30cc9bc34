/*
 * Acts as a small LADSPA host: load opens the library, picks the plug-in by label, creates an
 * instance and wires its ports, then run plays blocks through it until unload. Control ports stay
 * connected to the object's own array, so a loaded object must not be copied or moved. setCentreHz
 * and run need a load that returned true, while unload also cleans up after one that stopped
 * halfway.
 */
#include "bench/PeerAutoFilter.h"

#include <dlfcn.h>

#include <cstring>
#include <iterator>

namespace {

// Its controls as installed: the default of each port's hints, and the
// mode that sweeps with the LFO.
struct PortSetting {
    const char* name;
    LADSPA_Data value;
};
constexpr PortSetting kPortSettings[] = {
    { "mode", 1.0f },    { "filter", 1.0f },  { "f (Hz)", 1023.52f }, { "Q", 0.25f },
    { "depth", 1.0f },   { "lfo/env", 0.25f }, { "rate", 0.25f },     { "shape", 1.0f },
};

}  // namespace

bool PeerAutoFilter::load(const char* path, unsigned long sampleRate)
{
    library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    const auto find = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(library, "ladspa_descriptor"));
    if (!find) return false;
    for (unsigned long i = 0; (descriptor = find(i)) != nullptr; ++i)
        if (std::strcmp(descriptor->Label, "AutoFilter") == 0) break;
    // A null descriptor means the index ran past the last plug-in without a match. The port count
    // is limited because controls is indexed by port number.
    if (!descriptor || descriptor->PortCount > std::size(controls)) return false;
    handle = descriptor->instantiate(descriptor, sampleRate);
    if (!handle) return false;
    for (unsigned long port = 0; port < descriptor->PortCount; ++port) {
        if (!LADSPA_IS_PORT_CONTROL(descriptor->PortDescriptors[port])) continue;
        for (const PortSetting& setting : kPortSettings)
            if (std::strcmp(descriptor->PortNames[port], setting.name) == 0) controls[port] = setting.value;
        if (std::strcmp(descriptor->PortNames[port], "f (Hz)") == 0) centrePort = port;
        descriptor->connect_port(handle, port, &controls[port]);
    }
    // Gives the audio ports a valid address before activate; run connects the real buffers before
    // any frame is processed, so one float is enough.
    static float scratch[1] = {};
    for (unsigned long port = 0; port < descriptor->PortCount; ++port)
        if (LADSPA_IS_PORT_AUDIO(descriptor->PortDescriptors[port])) descriptor->connect_port(handle, port, scratch);
    if (descriptor->activate) descriptor->activate(handle);
    return true;
}

void PeerAutoFilter::unload()
{
    // The instance goes first: its cleanup code lies in the library that dlclose may unmap.
    if (handle && descriptor->cleanup) descriptor->cleanup(handle);
    if (library) dlclose(library);
    library = nullptr;
    descriptor = nullptr;
    handle = nullptr;
}

void PeerAutoFilter::setCentreHz(float hz)
{
    // The port points at this slot, so the next run sees the value without reconnecting.
    controls[centrePort] = hz;
}

void PeerAutoFilter::run(const float* input, float* output, int32_t frames)
{
    for (unsigned long port = 0; port < descriptor->PortCount; ++port) {
        const LADSPA_PortDescriptor kind = descriptor->PortDescriptors[port];
        if (!LADSPA_IS_PORT_AUDIO(kind)) continue;
        descriptor->connect_port(handle, port,
                                 LADSPA_IS_PORT_INPUT(kind) ? const_cast<float*>(input) : output);
    }
    descriptor->run(handle, static_cast<unsigned long>(frames));
}
