// The audio-ports, latency and tail extensions: one stereo main input and
// output, processed in place or not, in 32 or 64 bits; no latency; the VST2
// plug-in's tail.

#include "clap/ClapPlugin.h"
#include "plugin/TextCopy.h"

namespace {

constexpr clap_id kMainPortId = 0;

uint32_t CLAPCALL portCount(const clap_plugin_t*, bool)
{
    return 1;
}

bool CLAPCALL portInfo(const clap_plugin_t*, uint32_t index, bool isInput, clap_audio_port_info_t* info)
{
    if (index != 0 || info == nullptr) return false;
    *info = clap_audio_port_info_t{};
    info->id = kMainPortId;
    const char* name = isInput ? "Input" : "Output";
    copyBoundedText(info->name, sizeof info->name, name, sizeof info->name - 1);
    info->flags = kClapAudioPortIsMain | kClapAudioPortSupports64Bits;
    info->channel_count = 2;
    info->port_type = kClapPortStereo;
    // The plug-in reads all of a frame's input before it writes any output.
    info->in_place_pair = kMainPortId;
    return true;
}

uint32_t CLAPCALL latency(const clap_plugin_t*)
{
    return 0;
}

// A resonance of Q 6 at the lowest cutoff, 80 Hz, decays by 60 dB in about
// 0.16 s; the VST2 plug-in's one second covers every setting.
uint32_t CLAPCALL tail(const clap_plugin_t* plugin)
{
    return static_cast<uint32_t>(clapPluginOf(plugin).dispatch(effGetTailSize));
}

}  // namespace

const clap_plugin_audio_ports_t kClapAudioPorts = { portCount, portInfo };
const clap_plugin_latency_t kClapLatency = { latency };
const clap_plugin_tail_t kClapTail = { tail };
