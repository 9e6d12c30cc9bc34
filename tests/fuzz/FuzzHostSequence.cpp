// A random conversation read from the fuzzer's bytes: dispatcher requests with
// random arguments (the pointer null or a zeroed buffer as large as any
// request may fill), parameter writes and process calls of random sizes. The
// store stays valid and unbypassed output stays finite.

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/fuzz/FuzzInvariants.h"

namespace {

// Turns the fuzzer's bytes into typed values and goes on with zeros once they run out, so a short
// input still gives complete requests.
struct ByteReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool empty() const { return at >= size; }
    template <typename T>
    T take()
    {
        T value{};
        // Counts the bytes left, at most sizeof(T). With size 10 and at 8, an int32_t gets 2 bytes
        // and keeps zeros in the rest; once at has passed size, the count is 0.
        const size_t n = std::min(sizeof(T), size - std::min(size, at));
        std::memcpy(&value, data + at, n);
        // Moves on by the full size even after a short read, so that empty() becomes true.
        at += sizeof(T);
        return value;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AEffect* effect = createPluginInstance(fuzzHostCallback);
    PluginInstance& instance = instanceOf(effect);
    ByteReader reader{ data, size };
    std::vector<float> left(1024), right(1024);
    std::vector<double> dleft(1024), dright(1024);
    alignas(16) char buffer[512];

    // The limit of 64 steps bounds the time one input can take.
    for (int step = 0; step < 64 && !reader.empty(); ++step) {
        switch (reader.take<uint8_t>() % 5) {
        case 0: {
            int32_t opcode = reader.take<uint8_t>() % 80;
            // After a real effClose the later steps would use an instance that is gone.
            if (opcode == effClose) opcode = effEditClose;  // closing ends the conversation below
            const int32_t index = reader.take<int32_t>();
            const intptr_t value = reader.take<int32_t>();
            const float opt = reader.take<float>();
            const bool withBuffer = reader.take<uint8_t>() & 1;
            std::memset(buffer, 0, sizeof buffer);
            // effSetChunk reads `value` bytes: keep it within the buffer.
            const intptr_t safeValue = opcode == effSetChunk ? (value & 0x1FF) : value;
            effect->dispatcher(effect, opcode, index, safeValue, withBuffer ? buffer : nullptr, opt);
            break;
        }
        // The remainder keeps the sign, so the index runs from -12 to 12, and the value can be any
        // bit pattern, NaN included.
        case 1: effect->setParameter(effect, reader.take<int32_t>() % 13, reader.take<float>()); break;
        case 2: {
            // Gives -1024 to 1024: negative counts are tried as well, and the largest one just
            // fills the buffers.
            const int32_t frames = reader.take<int16_t>() % 1025;
            for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = reader.empty() ? 0.0f : reader.take<float>();
            float* ins[] = { left.data(), right.data() };
            // Read before processing. The input may hold NaN or infinity, and a bypassed plug-in
            // is not held to finite output.
            const bool bypassed = instance.params[kBypass].load() >= 0.5;
            // Input and output are the same buffers, so processing in place is covered.
            effect->processReplacing(effect, ins, ins, frames);
            if (!bypassed)
                for (int32_t i = 0; i < frames; ++i)
                    if (!std::isfinite(left[i])) std::abort();
            break;
        }
        case 3: {
            const int32_t frames = reader.take<int16_t>() % 1025;
            // Both channels get the same samples, which is why the check below can also demand
            // equal outputs.
            for (size_t i = 0; i < dleft.size(); ++i) dleft[i] = dright[i] = reader.empty() ? 0.0 : reader.take<double>();
            double* ins[] = { dleft.data(), dright.data() };
            double* outs[] = { dleft.data(), dright.data() };
            const bool bypassed = instance.params[kBypass].load() >= 0.5;
            effect->processDoubleReplacing(effect, ins, outs, frames);
            if (!bypassed)
                for (int32_t i = 0; i < frames; ++i)
                    if (!std::isfinite(dleft[i]) || dleft[i] != dright[i]) std::abort();
            break;
        }
        default: {
            const int32_t frames = reader.take<uint8_t>();
            // Null buffers with 0 to 255 frames: this call must not touch them.
            effect->process(effect, nullptr, nullptr, frames);
            break;
        }
        }
        // Checked after each step, so a broken store is caught at the request that broke it.
        requireStoreInvariant(instance);
    }
    // Ends the instance made for this input; neither effect nor instance may be used after it.
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return 0;
}
