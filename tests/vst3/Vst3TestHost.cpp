#include "tests/vst3/Vst3TestHost.h"

#include <algorithm>
#include <cstring>

#include "tests/support/PluginLibrary.h"
#include "tools/LibraryLoader.h"
#include "vst3/Vst3ClassInfo.h"

namespace {

using GetFactoryProc = FUnknown* (*)();

}  // namespace

std::string vst3ModulePath()
{
    // The bundle sits in the build folder beside bin/, where the VST2
    // library is.
    const std::string vst2 = pluginLibraryPath();
    const size_t slash = vst2.find_last_of("\\/");
    const char separator = vst2[slash];
    const std::string bin = vst2.substr(0, slash + 1);
    std::string path = bin + ".." + separator + "vst3-bundles" + separator + "Tamarok84.vst3" + separator + "Contents" + separator;
    return path + (separator == '\\' ? "x86_64-win\\Tamarok84.vst3" : "x86_64-linux/Tamarok84.so");
}

const Vst3Module& vst3Module()
{
    static const Vst3Module loaded = [] {
        Vst3Module module;
        quietLibraryLoadFailures();
        module.library = loadLibraryFile(vst3ModulePath(), module.error);
        if (module.library == nullptr) return module;
        const auto entry = reinterpret_cast<GetFactoryProc>(findLibrarySymbol(module.library, "GetPluginFactory"));
        if (entry == nullptr) {
            module.error = "no GetPluginFactory";
            return module;
        }
        module.factory = entry();
        return module;
    }();
    return loaded;
}

void* vst3ModuleSymbol(const char* name)
{
    return vst3Module().library != nullptr ? findLibrarySymbol(vst3Module().library, name) : nullptr;
}

Vst3TestInstance::Vst3TestInstance()
{
    FUnknown* factory = vst3Module().factory;
    if (factory == nullptr) return;
    const auto& f = vtableOf<IPluginFactory3Vtbl>(factory);
    if (f.createInstance(factory, reinterpret_cast<const char*>(&kProcessorClassId), reinterpret_cast<const char*>(&kIComponentIid),
                         &component) != kResultOk)
        return;
    c().queryInterface(component, kIAudioProcessorIid, &processor);
    c().queryInterface(component, kIEditControllerIid, &controller);
    c().queryInterface(component, kIUnitInfoIid, &unitInfo);
    c().initialize(component, nullptr);
}

Vst3TestInstance::~Vst3TestInstance()
{
    if (component == nullptr) return;
    c().terminate(component);
    for (void* interface : { unitInfo, controller, processor, component })
        if (interface != nullptr) vtableOf<FUnknownVtbl>(interface).release(interface);
}

void Vst3TestInstance::start(double sampleRate, int32_t maxBlock, int32_t sampleSize)
{
    ProcessSetup setup{ 0, sampleSize, maxBlock, sampleRate };
    ASSERT_EQ(p().setupProcessing(processor, setup), kResultOk);
    ASSERT_EQ(c().setActive(component, 1), kResultOk);
    ASSERT_EQ(p().setProcessing(processor, 1), kResultOk);
}

void Vst3TestInstance::stop()
{
    p().setProcessing(processor, 0);
    c().setActive(component, 0);
}

std::vector<unsigned char> Vst3TestInstance::state() const
{
    MemoryStream stream;
    EXPECT_EQ(c().getState(component, stream.stream()), kResultOk);
    return stream.bytes;
}

namespace {

tresult VST3CALL noInterface(void*, const Vst3Uid&, void** obj)
{
    if (obj != nullptr) *obj = nullptr;
    return kNoInterface;
}

uint32_t VST3CALL oneReference(void*)
{
    return 1;
}

MemoryStream& streamOf(void* self)
{
    return *static_cast<MemoryStream*>(self);
}

tresult VST3CALL streamRead(void* self, void* buffer, int32_t numBytes, int32_t* numBytesRead)
{
    MemoryStream& s = streamOf(self);
    if (s.failAfterReads >= 0 && s.reads++ >= s.failAfterReads) return kResultFalse;
    int32_t count = std::min<int32_t>(numBytes, static_cast<int32_t>(s.bytes.size() - s.at));
    if (s.pieceBytes > 0) count = std::min(count, s.pieceBytes);
    count = std::max(count, 0);
    if (count > 0) std::memcpy(buffer, s.bytes.data() + s.at, static_cast<size_t>(count));
    s.at += static_cast<size_t>(count);
    if (numBytesRead != nullptr) *numBytesRead = count;
    return kResultOk;
}

tresult VST3CALL streamWrite(void* self, void* buffer, int32_t numBytes, int32_t* numBytesWritten)
{
    MemoryStream& s = streamOf(self);
    int32_t count = s.pieceBytes > 0 ? std::min(numBytes, s.pieceBytes) : numBytes;
    const auto* from = static_cast<const unsigned char*>(buffer);
    s.bytes.insert(s.bytes.end(), from, from + count);
    s.at = s.bytes.size();
    if (numBytesWritten != nullptr) *numBytesWritten = count;
    return kResultOk;
}

tresult VST3CALL streamSeek(void* self, int64_t pos, int32_t mode, int64_t* result)
{
    MemoryStream& s = streamOf(self);
    const int64_t base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? static_cast<int64_t>(s.at) : static_cast<int64_t>(s.bytes.size());
    const int64_t to = base + pos;
    if (to < 0 || to > static_cast<int64_t>(s.bytes.size())) return kResultFalse;
    s.at = static_cast<size_t>(to);
    if (result != nullptr) *result = to;
    return kResultOk;
}

tresult VST3CALL streamTell(void* self, int64_t* pos)
{
    if (pos != nullptr) *pos = static_cast<int64_t>(streamOf(self).at);
    return kResultOk;
}

const IBStreamVtbl kStreamVtbl = { noInterface, oneReference, oneReference, streamRead, streamWrite, streamSeek, streamTell };

TestQueue& queueOf(void* self)
{
    return *static_cast<TestQueue*>(self);
}

ParamID VST3CALL queueId(void* self)
{
    return queueOf(self).id;
}

int32_t VST3CALL queuePointCount(void* self)
{
    return static_cast<int32_t>(queueOf(self).points.size());
}

tresult VST3CALL queuePoint(void* self, int32_t index, int32_t& sampleOffset, ParamValue& value)
{
    const TestQueue& queue = queueOf(self);
    if (index < 0 || index >= static_cast<int32_t>(queue.points.size())) return kInvalidArgument;
    sampleOffset = queue.points[static_cast<size_t>(index)].first;
    value = queue.points[static_cast<size_t>(index)].second;
    return kResultOk;
}

tresult VST3CALL queueAddPoint(void* self, int32_t sampleOffset, ParamValue value, int32_t& index)
{
    TestQueue& queue = queueOf(self);
    index = static_cast<int32_t>(queue.points.size());
    queue.points.emplace_back(sampleOffset, value);
    return kResultOk;
}

const IParamValueQueueVtbl kQueueVtbl = { noInterface, oneReference, oneReference, queueId, queuePointCount, queuePoint, queueAddPoint };

TestChanges& changesOf(void* self)
{
    return *static_cast<TestChanges*>(self);
}

int32_t VST3CALL changesCount(void* self)
{
    return static_cast<int32_t>(changesOf(self).queues.size());
}

IParamValueQueue* VST3CALL changesData(void* self, int32_t index)
{
    TestChanges& changes = changesOf(self);
    if (index < 0 || index >= static_cast<int32_t>(changes.queues.size())) return nullptr;
    return reinterpret_cast<IParamValueQueue*>(&changes.queues[static_cast<size_t>(index)]);
}

IParamValueQueue* VST3CALL changesAdd(void* self, const ParamID& id, int32_t& index)
{
    TestChanges& changes = changesOf(self);
    for (size_t i = 0; i < changes.queues.size(); ++i) {
        if (changes.queues[i].id != id) continue;
        index = static_cast<int32_t>(i);
        return reinterpret_cast<IParamValueQueue*>(&changes.queues[i]);
    }
    index = static_cast<int32_t>(changes.queues.size());
    changes.queues.push_back(TestQueue{ &kQueueVtbl, id, {} });
    return reinterpret_cast<IParamValueQueue*>(&changes.queues.back());
}

const IParameterChangesVtbl kChangesVtbl = { noInterface, oneReference, oneReference, changesCount, changesData, changesAdd };

RecordingHandler& handlerOf(void* self)
{
    return *static_cast<RecordingHandler*>(self);
}

RecordingHandler& handler2Of(void* self)
{
    return *static_cast<SecondHandlerInterface*>(self)->owner;
}

tresult VST3CALL handlerQuery(void* self, const Vst3Uid& iid, void** obj)
{
    if (std::memcmp(&iid, &kIComponentHandler2Iid, sizeof iid) == 0) {
        *obj = &handlerOf(self).second;
        return kResultOk;
    }
    return noInterface(self, iid, obj);
}

tresult VST3CALL beginEdit(void* self, ParamID id)
{
    handlerOf(self).calls.push_back({ HandlerCall::begin, id, 0.0 });
    return kResultOk;
}

tresult VST3CALL performEdit(void* self, ParamID id, ParamValue value)
{
    handlerOf(self).calls.push_back({ HandlerCall::perform, id, value });
    return kResultOk;
}

tresult VST3CALL endEdit(void* self, ParamID id)
{
    handlerOf(self).calls.push_back({ HandlerCall::end, id, 0.0 });
    return kResultOk;
}

tresult VST3CALL restartComponent(void* self, int32_t flags)
{
    handlerOf(self).calls.push_back({ HandlerCall::restart, 0, static_cast<double>(flags) });
    return kResultOk;
}

const IComponentHandlerVtbl kHandlerVtbl = { handlerQuery, oneReference, oneReference, beginEdit, performEdit, endEdit, restartComponent };

tresult VST3CALL handler2Query(void* self, const Vst3Uid& iid, void** obj)
{
    return handlerQuery(&handler2Of(self), iid, obj);
}

tresult VST3CALL setDirty(void* self, TBool state)
{
    handler2Of(self).calls.push_back({ HandlerCall::dirty, 0, static_cast<double>(state) });
    return kResultOk;
}

tresult VST3CALL notSupported(void*)
{
    return kNotImplemented;
}

tresult VST3CALL noEditorRequest(void*, const char*)
{
    return kNotImplemented;
}

const IComponentHandler2Vtbl kHandler2Vtbl = { handler2Query, oneReference, oneReference, setDirty, noEditorRequest, notSupported, notSupported };

}  // namespace

MemoryStream::MemoryStream(std::vector<unsigned char> contents) : vtbl(&kStreamVtbl), bytes(std::move(contents)) {}

TestChanges::TestChanges() : vtbl(&kChangesVtbl) {}

void TestChanges::add(ParamID id, int32_t offset, ParamValue value)
{
    for (TestQueue& queue : queues) {
        if (queue.id != id) continue;
        queue.points.emplace_back(offset, value);
        return;
    }
    queues.push_back(TestQueue{ &kQueueVtbl, id, { { offset, value } } });
}

RecordingHandler::RecordingHandler() : vtbl(&kHandlerVtbl), second{ &kHandler2Vtbl, this } {}

std::string narrow(const char16* text)
{
    std::string out;
    for (size_t i = 0; i < 128 && text[i] != 0; ++i) out += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return out;
}

tresult setContentScale(IPlugView* view, float factor)
{
    void* support = nullptr;
    if (view->vtbl->queryInterface(view, kIPlugViewContentScaleSupportIid, &support) != kResultOk) return kNoInterface;
    const tresult answer = vtableOf<IPlugViewContentScaleSupportVtbl>(support).setContentScaleFactor(support, factor);
    vtableOf<FUnknownVtbl>(support).release(support);
    return answer;
}

ViewRect viewSize(IPlugView* view)
{
    ViewRect rect{};
    view->vtbl->getSize(view, &rect);
    return rect;
}
