// The process call and the flush. Every sample goes through the VST2
// plug-in's own process entry points; a block is cut where the host's
// parameter events fall, and each event is applied just before the piece it
// begins, as a VST2 host that sets a parameter between two calls would.

#include <algorithm>
#include <cstdint>

#include "clap/ClapPlugin.h"
#include "dsp/BlockProcessing.h"

namespace {

struct Channels {
    void* inputs[2] = {};
    void* outputs[2] = {};
    bool doubles = false;
};

// The main ports as the VST2 entry points take them: a missing port or
// channel is a null pointer there too. 64-bit when the host gives 64-bit
// buffers on the output.
Channels channelsOf(const clap_process_t& process)
{
    Channels channels;
    const clap_audio_buffer_t* out = process.audio_outputs_count > 0 ? process.audio_outputs : nullptr;
    const clap_audio_buffer_t* in = process.audio_inputs_count > 0 ? process.audio_inputs : nullptr;
    channels.doubles = out != nullptr ? out->data64 != nullptr && out->data32 == nullptr
                                      : in != nullptr && in->data64 != nullptr && in->data32 == nullptr;
    const auto take = [&channels](const clap_audio_buffer_t* buffer, void* (&into)[2]) {
        if (buffer == nullptr) return;
        void** data = channels.doubles ? reinterpret_cast<void**>(buffer->data64) : reinterpret_cast<void**>(buffer->data32);
        if (data == nullptr) return;
        for (uint32_t c = 0; c < std::min<uint32_t>(buffer->channel_count, 2); ++c) into[c] = data[c];
    };
    take(in, channels.inputs);
    take(out, channels.outputs);
    return channels;
}

float* floatsAt(void* channel, uint32_t frame)
{
    return channel != nullptr ? static_cast<float*>(channel) + frame : nullptr;
}

double* doublesAt(void* channel, uint32_t frame)
{
    return channel != nullptr ? static_cast<double*>(channel) + frame : nullptr;
}

void processPiece(AEffect* effect, const Channels& c, uint32_t start, uint32_t count)
{
    const auto frames = static_cast<int32_t>(count);
    if (c.doubles) {
        double* inputs[2] = { doublesAt(c.inputs[0], start), doublesAt(c.inputs[1], start) };
        double* outputs[2] = { doublesAt(c.outputs[0], start), doublesAt(c.outputs[1], start) };
        processDoubleReplacing(effect, inputs, outputs, frames);
    } else {
        float* inputs[2] = { floatsAt(c.inputs[0], start), floatsAt(c.inputs[1], start) };
        float* outputs[2] = { floatsAt(c.outputs[0], start), floatsAt(c.outputs[1], start) };
        processReplacing(effect, inputs, outputs, frames);
    }
}

bool isConstant(void* channel, bool doubles, uint32_t frames)
{
    if (channel == nullptr) return false;
    for (uint32_t i = 1; i < frames; ++i)
        if (doubles ? static_cast<double*>(channel)[i] != static_cast<double*>(channel)[0]
                    : static_cast<float*>(channel)[i] != static_cast<float*>(channel)[0])
            return false;
    return true;
}

// A constant input does not make a constant output: the filter rings on. An
// output channel is marked constant only when it is, which is checked only
// when every input channel was marked so.
void markConstantOutput(const clap_process_t& process, const Channels& channels, uint32_t frames)
{
    if (process.audio_outputs_count == 0 || process.audio_outputs == nullptr) return;
    clap_audio_buffer_t& out = process.audio_outputs[0];
    out.constant_mask = 0;
    if (process.audio_inputs_count == 0 || process.audio_inputs == nullptr) return;
    const clap_audio_buffer_t& in = process.audio_inputs[0];
    const uint32_t inputChannels = std::min<uint32_t>(in.channel_count, 63);
    const uint64_t allInputs = (uint64_t{ 1 } << inputChannels) - 1;
    if (inputChannels == 0 || (in.constant_mask & allInputs) != allInputs) return;
    for (uint32_t c = 0; c < std::min<uint32_t>(out.channel_count, 2); ++c)
        if (isConstant(channels.outputs[c], channels.doubles, frames)) out.constant_mask |= uint64_t{ 1 } << c;
}

}  // namespace

void applyClapEvent(ClapPlugin& plugin, const clap_event_header_t& event)
{
    if (event.space_id != kClapCoreEventSpaceId || event.type != kClapEventParamValue ||
        event.size < sizeof(clap_event_param_value_t))
        return;
    const auto& change = reinterpret_cast<const clap_event_param_value_t&>(event);
    if (change.param_id >= static_cast<clap_id>(kParameterCount)) return;
    const auto index = static_cast<int32_t>(change.param_id);
    plugin.instance().params[index].store(sanitizeParameter(index, normalizedFromPlain(index, change.value)),
                                          std::memory_order_relaxed);
}

void sendEditorEdits(ClapPlugin& plugin, const clap_output_events_t* out)
{
    ClapEdit edit;
    while (plugin.edits.pop(edit)) {
        if (out == nullptr) continue;
        if (edit.kind == ClapEdit::value) {
            clap_event_param_value_t event{};
            event.header = { sizeof event, 0, kClapCoreEventSpaceId, kClapEventParamValue, 0 };
            event.param_id = edit.paramId;
            event.note_id = -1;
            event.port_index = event.channel = event.key = -1;
            event.value = edit.plainValue;
            out->try_push(out, &event.header);
        } else {
            clap_event_param_gesture_t event{};
            const uint16_t type = edit.kind == ClapEdit::begin ? kClapEventParamGestureBegin : kClapEventParamGestureEnd;
            event.header = { sizeof event, 0, kClapCoreEventSpaceId, type, 0 };
            event.param_id = edit.paramId;
            out->try_push(out, &event.header);
        }
    }
}

int32_t processClap(ClapPlugin& plugin, const clap_process_t& process)
{
    // A host that passes more frames than it promised at activation is held
    // to its promise.
    const uint32_t frames = std::min(process.frames_count, plugin.maxFrames);
    const Channels channels = channelsOf(process);
    const clap_input_events_t* in = process.in_events;
    const uint32_t eventCount = in != nullptr ? in->size(in) : 0;

    // Events come in time order; one out of order counts at once.
    uint32_t next = 0;
    uint32_t start = 0;
    while (start < frames) {
        uint32_t end = frames;
        for (; next < eventCount; ++next) {
            const clap_event_header_t* event = in->get(in, next);
            if (event == nullptr) continue;
            if (event->time > start) {
                end = std::min(event->time, frames);
                break;
            }
            applyClapEvent(plugin, *event);
        }
        processPiece(plugin.effect, channels, start, end - start);
        start = end;
    }
    // What falls at or after the block's end, and everything of an empty block.
    for (; next < eventCount; ++next)
        if (const clap_event_header_t* event = in->get(in, next)) applyClapEvent(plugin, *event);

    if (frames > 0) markConstantOutput(process, channels, frames);
    sendEditorEdits(plugin, process.out_events);
    return kClapProcessContinue;
}

void flushClapEvents(ClapPlugin& plugin, const clap_input_events_t* in, const clap_output_events_t* out)
{
    const uint32_t eventCount = in != nullptr ? in->size(in) : 0;
    for (uint32_t i = 0; i < eventCount; ++i)
        if (const clap_event_header_t* event = in->get(in, i)) applyClapEvent(plugin, *event);
    sendEditorEdits(plugin, out);
}
