// A host's event list through the CLAP plug-in's process call and its flush:
// events of any size, time, space, type and value, in any order. The store
// stays valid, and the saved state is one the plug-in loads.
//
// The input's first byte is the block's frame count (0 to 255). Then events
// follow, each a 16-byte header as the host writes it and the body bytes its
// size names (at least the header's own 16); the event is handed over in a
// block of exactly that size, so any read past it is the plug-in's.

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "clap/ClapPlugin.h"
#include "tests/fuzz/ClapFuzzHost.h"
#include "tests/fuzz/FuzzInvariants.h"

namespace {

struct EventList {
    clap_input_events_t list{};
    std::vector<std::unique_ptr<unsigned char[]>> events;
};

uint32_t CLAPCALL listSize(const clap_input_events_t* list)
{
    return static_cast<uint32_t>(static_cast<const EventList*>(list->ctx)->events.size());
}

const clap_event_header_t* CLAPCALL listGet(const clap_input_events_t* list, uint32_t index)
{
    const auto& events = static_cast<const EventList*>(list->ctx)->events;
    return index < events.size() ? reinterpret_cast<const clap_event_header_t*>(events[index].get()) : nullptr;
}

bool CLAPCALL dropEvent(const clap_output_events_t*, const clap_event_header_t*)
{
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzClapInstance instance;
    AEffect* effect = clapPluginOf(instance.plugin).effect;
    if (size == 0) return 0;
    const uint32_t frames = data[0];

    EventList list;
    list.list.ctx = &list;
    list.list.size = listSize;
    list.list.get = listGet;
    for (size_t at = 1; at + sizeof(clap_event_header_t) <= size;) {
        clap_event_header_t header;
        std::memcpy(&header, data + at, sizeof header);
        const size_t bytes = std::max<size_t>(header.size, sizeof header);
        if (bytes > size - at) break;
        auto event = std::make_unique<unsigned char[]>(bytes);
        std::memcpy(event.get(), data + at, bytes);
        list.events.push_back(std::move(event));
        at += bytes;
    }

    const clap_output_events_t out = { nullptr, dropEvent };
    std::vector<float> left(256, 0.25f), right(256, -0.25f);
    float* channels[2] = { left.data(), right.data() };
    clap_audio_buffer_t buffer{ channels, nullptr, 2, 0, 0 };
    clap_process_t process{};
    process.frames_count = frames;
    process.audio_inputs = process.audio_outputs = &buffer;
    process.audio_inputs_count = process.audio_outputs_count = 1;
    process.in_events = &list.list;
    process.out_events = &out;
    if (!instance.plugin->activate(instance.plugin, 48000.0, 1, 256) || !instance.plugin->start_processing(instance.plugin))
        std::abort();
    instance.plugin->process(instance.plugin, &process);
    requireStoreInvariant(instanceOf(effect));
    kClapParams.flush(instance.plugin, &list.list, &out);
    requireStoreInvariant(instanceOf(effect));
    instance.plugin->stop_processing(instance.plugin);
    instance.plugin->deactivate(instance.plugin);
    requireSavedState(true, savedChunk(effect), effect);
    return 0;
}
