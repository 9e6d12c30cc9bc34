// IPluginFactory3: one class, the audio module, which is processor and edit
// controller at once.

#include "vst3/Vst3Factory.h"

#include <cstdio>

#include "plugin/TextCopy.h"
#include "vst3/Vst3ClassInfo.h"
#include "vst3/Vst3Plugin.h"
#include "vst3/Vst3Text.h"

namespace {

template <size_t fieldBytes>
void copyField(char (&field)[fieldBytes], const char* text)
{
    copyBoundedText(field, fieldBytes, text, fieldBytes - 1);
}

void copyWideField(char16* field, size_t fieldChars, const char* text)
{
    size_t i = 0;
    for (; i + 1 < fieldChars && text[i] != '\0'; ++i) field[i] = static_cast<char16>(static_cast<unsigned char>(text[i]));
    for (; i < fieldChars; ++i) field[i] = 0;
}

tresult VST3CALL queryInterface(void* self, const Vst3Uid& iid, void** obj)
{
    if (obj == nullptr) return kInvalidArgument;
    for (const Vst3Uid* known : { &kFUnknownIid, &kIPluginFactoryIid, &kIPluginFactory2Iid, &kIPluginFactory3Iid }) {
        if (!sameUid(*known, iid)) continue;
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32_t VST3CALL addRef(void*)
{
    return 1;
}

uint32_t VST3CALL release(void*)
{
    return 1;
}

tresult VST3CALL getFactoryInfo(void*, PFactoryInfo* info)
{
    if (info == nullptr) return kInvalidArgument;
    *info = PFactoryInfo{};
    copyField(info->vendor, kVst3VendorName);
    info->flags = kFactoryFlagsUnicode;
    return kResultOk;
}

int32_t VST3CALL countClasses(void*)
{
    return 1;
}

tresult VST3CALL getClassInfo(void*, int32_t index, PClassInfo* info)
{
    if (index != 0 || info == nullptr) return kInvalidArgument;
    *info = PClassInfo{};
    info->cid = kProcessorClassId;
    info->cardinality = kManyInstances;
    copyField(info->category, kVst3ClassCategory);
    copyField(info->name, kVst3ClassName);
    return kResultOk;
}

tresult VST3CALL getClassInfo2(void*, int32_t index, PClassInfo2* info)
{
    if (index != 0 || info == nullptr) return kInvalidArgument;
    *info = PClassInfo2{};
    info->cid = kProcessorClassId;
    info->cardinality = kManyInstances;
    copyField(info->category, kVst3ClassCategory);
    copyField(info->name, kVst3ClassName);
    copyField(info->subCategories, kVst3SubCategories);
    copyField(info->vendor, kVst3VendorName);
    copyField(info->version, kVst3Version);
    copyField(info->sdkVersion, kVst3SdkVersion);
    return kResultOk;
}

tresult VST3CALL getClassInfoUnicode(void*, int32_t index, PClassInfoW* info)
{
    if (index != 0 || info == nullptr) return kInvalidArgument;
    *info = PClassInfoW{};
    info->cid = kProcessorClassId;
    info->cardinality = kManyInstances;
    copyField(info->category, kVst3ClassCategory);
    copyWideField(info->name, 64, kVst3ClassName);
    copyField(info->subCategories, kVst3SubCategories);
    copyWideField(info->vendor, 64, kVst3VendorName);
    copyWideField(info->version, 64, kVst3Version);
    copyWideField(info->sdkVersion, 64, kVst3SdkVersion);
    return kResultOk;
}

tresult VST3CALL createInstance(void*, const char* cid, const char* iid, void** obj)
{
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr) return kInvalidArgument;
    if (!sameUid(*reinterpret_cast<const Vst3Uid*>(cid), kProcessorClassId)) return kNoInterface;
    Vst3Plugin* plugin = createVst3Plugin();
    if (plugin == nullptr) return kResultFalse;
    const tresult answer = queryPlugin(*plugin, *reinterpret_cast<const Vst3Uid*>(iid), obj);
    // The query counted the host's reference; the one creation gave goes.
    releasePlugin(*plugin);
    return answer;
}

tresult VST3CALL setHostContext(void*, FUnknown*)
{
    return kResultOk;
}

const IPluginFactory3Vtbl kFactoryVtbl = {
    queryInterface,
    addRef,
    release,
    getFactoryInfo,
    countClasses,
    getClassInfo,
    createInstance,
    getClassInfo2,
    getClassInfoUnicode,
    setHostContext,
};

struct Factory {
    const IPluginFactory3Vtbl* vtbl;
};
Factory gFactory{ &kFactoryVtbl };

}  // namespace

FUnknown* vst3Factory()
{
    return reinterpret_cast<FUnknown*>(&gFactory);
}
