// The control port's atom sequence as run() reads it: the fuzzer's bytes are
// the sequence's body (its unit and pad words, then the events), in a buffer
// of exactly their size whose header gives that size, as a host fills the
// port. A message may set the look or the zoom, and only a Panel may: after
// the run the saved state differs at most in a valid look, the zoom is one
// the user can choose, and without a Panel's URID anywhere in the bytes
// neither has changed. The notify port holds a sequence within its room.

#include <lv2/atom/util.h>

#include <memory>
#include <vector>

#include "lv2/Lv2PanelMessage.h"
#include "lv2/Lv2Ports.h"
#include "tests/fuzz/FuzzInvariants.h"
#include "tests/fuzz/FuzzLv2Host.h"

namespace {

constexpr uint32_t kFrames = 16;
constexpr uint32_t kNotifyBytes = 1024;
constexpr size_t kAppearanceOffset = 104;  // the last word of the saved state
constexpr double kZoomBefore = 2.0;

// The port buffers a host keeps for one instance.
struct HostPorts {
    float inputs[2][kFrames] = {};
    float outputs[2][kFrames] = {};
    float controls[kParameterCount] = {};
    float position = 0.0f;
    alignas(LV2_Atom_Event) uint8_t notify[kNotifyBytes] = {};
    LV2_Atom_Sequence emptySequence{};
};

void offerNotifyRoom(HostPorts& ports, FuzzLv2Host& host)
{
    *reinterpret_cast<LV2_Atom*>(ports.notify) = { kNotifyBytes - static_cast<uint32_t>(sizeof(LV2_Atom)),
                                                   host.urid(LV2_ATOM__Chunk) };
}

void requireNotifySequence(const HostPorts& ports, FuzzLv2Host& host)
{
    const auto* notify = reinterpret_cast<const LV2_Atom*>(ports.notify);
    if (notify->type != host.urid(LV2_ATOM__Sequence) || lv2_atom_total_size(notify) > kNotifyBytes) std::abort();
}

// Events start 8-aligned in the body, so an object's type is one of its
// aligned words.
bool holdsWord(const uint8_t* data, size_t size, uint32_t word)
{
    for (size_t at = 0; at + sizeof word <= size; at += sizeof word)
        if (std::memcmp(data + at, &word, sizeof word) == 0) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzLv2Host host;
    if (size > UINT32_MAX - sizeof(LV2_Atom)) return 0;
    FuzzLv2Instance lv2(host);
    const LV2_Descriptor& d = *lv2.descriptor;
    HostPorts ports;
    for (int32_t i = 0; i < kParameterCount; ++i) {
        ports.controls[i] = portValueFromNormalized(i, kParameterInfo[i].defaultValue);
        d.connect_port(lv2.handle, controlPortOf(i), &ports.controls[i]);
    }
    for (uint32_t c = 0; c < 2; ++c) {
        d.connect_port(lv2.handle, kPortInputLeft + c, ports.inputs[c]);
        d.connect_port(lv2.handle, kPortOutputLeft + c, ports.outputs[c]);
    }
    d.connect_port(lv2.handle, kPortPosition, &ports.position);
    d.connect_port(lv2.handle, kPortNotify, ports.notify);
    ports.emptySequence.atom = { sizeof(LV2_Atom_Sequence_Body), host.urid(LV2_ATOM__Sequence) };
    d.connect_port(lv2.handle, kPortControl, &ports.emptySequence);
    d.activate(lv2.handle);

    // One run on an empty sequence takes in the controls; the look and the
    // zoom are then set away from a fresh instance's.
    offerNotifyRoom(ports, host);
    d.run(lv2.handle, kFrames);
    PluginInstance& instance = instanceOf(lv2.effect());
    instance.appearance.store(2);
    instance.scaleSources.user.store(kZoomBefore);
    const std::vector<unsigned char> before = savedChunk(lv2.effect());

    // Malloc's alignment is more than an event's 8 bytes.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[sizeof(LV2_Atom) + size]);
    *reinterpret_cast<LV2_Atom*>(buffer.get()) = { static_cast<uint32_t>(size), host.urid(LV2_ATOM__Sequence) };
    std::memcpy(buffer.get() + sizeof(LV2_Atom), data, size);
    d.connect_port(lv2.handle, kPortControl, buffer.get());
    offerNotifyRoom(ports, host);
    d.run(lv2.handle, kFrames);
    requireNotifySequence(ports, host);

    std::vector<unsigned char> after = savedChunk(lv2.effect());
    requireSavedState(true, before, lv2.effect());
    int32_t appearance = 0;
    std::memcpy(&appearance, after.data() + kAppearanceOffset, sizeof appearance);
    std::memcpy(after.data() + kAppearanceOffset, before.data() + kAppearanceOffset, sizeof appearance);
    if (after != before || !isAppearance(appearance)) std::abort();
    const double zoom = instance.scaleSources.user.load();
    if (!isZoomChoice(zoom)) std::abort();
    if (!holdsWord(data, size, host.urid(TAMAROK_LV2_PANEL_URI)) && (appearance != 2 || zoom != kZoomBefore))
        std::abort();

    d.deactivate(lv2.handle);
    return 0;
}
