// A saved LV2 state as a host hands it back: the plug-in's state interface
// restores from a retrieve function that answers from the fuzzer's records.
// Either the restore succeeds and the store stays valid, or it fails and
// the plug-in's saved state is as it was.
//
// Each record is a key's URID byte, a type's URID byte, a size byte and that
// many bytes of value; a key answers with its first record. URIDs are the
// rows of kFuzzUris counted from 1.

#include <lv2/state/state.h>

#include <memory>
#include <vector>

#include "tests/fuzz/FuzzInvariants.h"
#include "tests/fuzz/FuzzLv2Host.h"

namespace {

struct SavedRecord {
    LV2_URID key;
    LV2_URID type;
    size_t size;
    // Exactly `size` bytes of their own, so a read past them shows under
    // AddressSanitizer.
    std::unique_ptr<uint8_t[]> value;
};

// Small numbers reach every URID of the table and some that name nothing.
constexpr uint8_t kUridRange = 16;

std::vector<SavedRecord> recordsOf(const uint8_t* data, size_t size)
{
    std::vector<SavedRecord> records;
    size_t at = 0;
    while (size - at >= 3) {
        SavedRecord record;
        record.key = data[at] % kUridRange;
        record.type = data[at + 1] % kUridRange;
        record.size = std::min<size_t>(data[at + 2], size - at - 3);
        at += 3;
        record.value = std::make_unique<uint8_t[]>(record.size);
        std::memcpy(record.value.get(), data + at, record.size);
        at += record.size;
        records.push_back(std::move(record));
    }
    return records;
}

const void* retrieve(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    for (const SavedRecord& record : *static_cast<const std::vector<SavedRecord>*>(handle)) {
        if (record.key != key) continue;
        *size = record.size;
        *type = record.type;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return record.value.get();
    }
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzLv2Host host;
    FuzzLv2Instance lv2(host);
    const auto* state = static_cast<const LV2_State_Interface*>(lv2.descriptor->extension_data(LV2_STATE__interface));
    if (state == nullptr) std::abort();
    loadUnusualState(lv2.effect());
    const std::vector<unsigned char> before = savedChunk(lv2.effect());

    std::vector<SavedRecord> records = recordsOf(data, size);
    const LV2_State_Status status = state->restore(lv2.handle, retrieve, &records, 0, host.features);
    requireStoreInvariant(instanceOf(lv2.effect()));
    requireSavedState(status == LV2_STATE_SUCCESS, before, lv2.effect());
    return 0;
}
