#include "tests/clap/ClapTestHost.h"

#include <algorithm>
#include <cstring>

#include "tests/support/PluginLibrary.h"
#include "tools/LibraryLoader.h"

namespace {

TestClapHost& hostOf(const clap_host_t* host)
{
    return *static_cast<TestClapHost*>(host->host_data);
}

void CLAPCALL requestFlush(const clap_host_t* host)
{
    ++hostOf(host).record.flushRequests;
}

void CLAPCALL rescan(const clap_host_t* host, uint32_t flags)
{
    hostOf(host).record.rescans.push_back(flags);
}

void CLAPCALL clearParam(const clap_host_t*, clap_id, uint32_t) {}

const clap_host_params_t kHostParams = { rescan, clearParam, requestFlush };

void CLAPCALL markDirty(const clap_host_t* host)
{
    ++hostOf(host).record.dirtyMarks;
}

const clap_host_state_t kHostState = { markDirty };

void CLAPCALL resizeHintsChanged(const clap_host_t*) {}

bool CLAPCALL requestResize(const clap_host_t* host, uint32_t width, uint32_t height)
{
    TestClapHost& h = hostOf(host);
    h.record.resizeRequests.emplace_back(width, height);
    return h.acceptsResize;
}

bool CLAPCALL requestShowHide(const clap_host_t*)
{
    return false;
}

void CLAPCALL closed(const clap_host_t*, bool) {}

const clap_host_gui_t kHostGui = { resizeHintsChanged, requestResize, requestShowHide, requestShowHide, closed };

bool CLAPCALL registerTimer(const clap_host_t* host, uint32_t periodMs, clap_id* id)
{
    TestClapHost& h = hostOf(host);
    *id = h.nextTimerId++;
    h.timers.push_back({ *id, periodMs });
    return true;
}

bool CLAPCALL unregisterTimer(const clap_host_t* host, clap_id id)
{
    auto& timers = hostOf(host).timers;
    const auto before = timers.size();
    std::erase_if(timers, [id](const TestClapHost::Timer& t) { return t.id == id; });
    return timers.size() != before;
}

const clap_host_timer_support_t kHostTimers = { registerTimer, unregisterTimer };

bool CLAPCALL registerFd(const clap_host_t* host, int fd, uint32_t)
{
    hostOf(host).descriptors.push_back(fd);
    return true;
}

bool CLAPCALL modifyFd(const clap_host_t*, int, uint32_t)
{
    return true;
}

bool CLAPCALL unregisterFd(const clap_host_t* host, int fd)
{
    auto& descriptors = hostOf(host).descriptors;
    const auto before = descriptors.size();
    std::erase(descriptors, fd);
    return descriptors.size() != before;
}

const clap_host_posix_fd_support_t kHostDescriptors = { registerFd, modifyFd, unregisterFd };

bool CLAPCALL isMainThread(const clap_host_t* host)
{
    return std::this_thread::get_id() == hostOf(host).mainThread;
}

bool CLAPCALL isAudioThread(const clap_host_t* host)
{
    return hostOf(host).audioThreadHere;
}

const clap_host_thread_check_t kHostThreadCheck = { isMainThread, isAudioThread };

void CLAPCALL presetError(const clap_host_t* host, uint32_t, const char*, const char*, int32_t, const char*)
{
    ++hostOf(host).record.presetErrors;
}

void CLAPCALL presetLoaded(const clap_host_t* host, uint32_t, const char*, const char* loadKey)
{
    hostOf(host).record.presetsLoaded.push_back(loadKey != nullptr ? loadKey : "");
}

const clap_host_preset_load_t kHostPresetLoad = { presetError, presetLoaded };

const void* CLAPCALL hostExtension(const clap_host_t* host, const char* id)
{
    const TestClapHost& h = hostOf(host);
    if (std::strcmp(id, kClapExtParams) == 0) return &kHostParams;
    if (std::strcmp(id, kClapExtState) == 0) return &kHostState;
    if (std::strcmp(id, kClapExtGui) == 0) return &kHostGui;
    if (std::strcmp(id, kClapExtThreadCheck) == 0) return &kHostThreadCheck;
    if (std::strcmp(id, kClapExtPresetLoad) == 0) return &kHostPresetLoad;
    if (h.offersTimersAndDescriptors && std::strcmp(id, kClapExtTimerSupport) == 0) return &kHostTimers;
    if (h.offersTimersAndDescriptors && std::strcmp(id, kClapExtPosixFdSupport) == 0) return &kHostDescriptors;
    return nullptr;
}

void CLAPCALL hostRequest(const clap_host_t*) {}

uint32_t CLAPCALL listSize(const clap_input_events_t* list)
{
    return static_cast<uint32_t>(static_cast<const TestEventList*>(list->ctx)->values.size());
}

const clap_event_header_t* CLAPCALL listGet(const clap_input_events_t* list, uint32_t index)
{
    const auto& values = static_cast<const TestEventList*>(list->ctx)->values;
    return index < values.size() ? &values[index].header : nullptr;
}

bool CLAPCALL tryPush(const clap_output_events_t* list, const clap_event_header_t* event)
{
    auto& events = static_cast<RecordingOutputList*>(list->ctx)->events;
    if (event->type == kClapEventParamValue) {
        const auto* value = reinterpret_cast<const clap_event_param_value_t*>(event);
        events.push_back({ event->type, value->param_id, value->value });
    } else {
        const auto* gesture = reinterpret_cast<const clap_event_param_gesture_t*>(event);
        events.push_back({ event->type, gesture->param_id, 0.0 });
    }
    return true;
}

int64_t CLAPCALL streamRead(const clap_istream_t* stream, void* buffer, uint64_t size)
{
    auto& s = *static_cast<TestInputStream*>(stream->ctx);
    if (s.failAfter >= 0 && s.calls++ >= s.failAfter) return -1;
    uint64_t count = std::min<uint64_t>(size, s.bytes.size() - s.at);
    if (s.pieceBytes > 0) count = std::min(count, s.pieceBytes);
    if (count > 0) std::memcpy(buffer, s.bytes.data() + s.at, count);
    s.at += count;
    return static_cast<int64_t>(count);
}

int64_t CLAPCALL streamWrite(const clap_ostream_t* stream, const void* buffer, uint64_t size)
{
    auto& s = *static_cast<TestOutputStream*>(stream->ctx);
    const uint64_t count = s.pieceBytes > 0 ? std::min(size, s.pieceBytes) : size;
    const auto* from = static_cast<const unsigned char*>(buffer);
    s.bytes.insert(s.bytes.end(), from, from + count);
    return static_cast<int64_t>(count);
}

}  // namespace

std::string clapModulePath()
{
    // Beside bin/ in the build folder, where the VST2 library is.
    const std::string vst2 = pluginLibraryPath();
    const size_t slash = vst2.find_last_of("\\/");
    const char separator = vst2[slash];
    return vst2.substr(0, slash + 1) + ".." + separator + "clap-plugins" + separator + "Tamarok84.clap";
}

const ClapModule& clapModule()
{
    static const ClapModule loaded = [] {
        ClapModule module;
        quietLibraryLoadFailures();
        module.library = loadLibraryFile(clapModulePath(), module.error);
        if (module.library == nullptr) return module;
        module.entry = static_cast<const clap_plugin_entry_t*>(findLibrarySymbol(module.library, "clap_entry"));
        if (module.entry == nullptr) module.error = "no clap_entry";
        else if (!module.entry->init(clapModulePath().c_str())) module.error = "init refused";
        return module;
    }();
    return loaded;
}

const clap_plugin_factory_t* clapPluginFactory()
{
    const ClapModule& module = clapModule();
    return module.entry != nullptr ? static_cast<const clap_plugin_factory_t*>(module.entry->get_factory(kClapPluginFactoryId))
                                   : nullptr;
}

TestClapHost::TestClapHost()
{
    host.clap_version = kClapVersion;
    host.host_data = this;
    host.name = "Tamarok84 test host";
    host.vendor = "Tamarok84 DSP";
    host.url = "";
    host.version = "1";
    host.get_extension = hostExtension;
    host.request_restart = hostRequest;
    host.request_process = hostRequest;
    host.request_callback = hostRequest;
}

TestClapPlugin::TestClapPlugin()
{
    const clap_plugin_factory_t* factory = clapPluginFactory();
    if (factory == nullptr) return;
    plugin = factory->create_plugin(factory, &host.host, "com.tamarok84dsp.tamarok84");
    if (plugin != nullptr && !plugin->init(plugin)) {
        plugin->destroy(plugin);
        plugin = nullptr;
    }
}

TestClapPlugin::~TestClapPlugin()
{
    if (plugin == nullptr) return;
    plugin->deactivate(plugin);
    plugin->destroy(plugin);
}

bool TestClapPlugin::start(double sampleRate, uint32_t maxFrames)
{
    return plugin->activate(plugin, sampleRate, 1, maxFrames) && plugin->start_processing(plugin);
}

void TestClapPlugin::stop()
{
    plugin->stop_processing(plugin);
    plugin->deactivate(plugin);
}

std::vector<unsigned char> TestClapPlugin::saved() const
{
    TestOutputStream out;
    EXPECT_TRUE(state().save(plugin, &out.stream));
    return out.bytes;
}

double TestClapPlugin::value(clap_id id) const
{
    double v = -1.0;
    EXPECT_TRUE(params().get_value(plugin, id, &v));
    return v;
}

TestEventList::TestEventList()
{
    list.ctx = this;
    list.size = listSize;
    list.get = listGet;
}

void TestEventList::add(clap_id id, uint32_t time, double plainValue)
{
    clap_event_param_value_t event{};
    event.header = { sizeof event, time, kClapCoreEventSpaceId, kClapEventParamValue, 0 };
    event.param_id = id;
    event.note_id = -1;
    event.port_index = event.channel = event.key = -1;
    event.value = plainValue;
    values.push_back(event);
}

RecordingOutputList::RecordingOutputList()
{
    list.ctx = this;
    list.try_push = tryPush;
}

TestInputStream::TestInputStream(std::vector<unsigned char> contents) : bytes(std::move(contents))
{
    stream.ctx = this;
    stream.read = streamRead;
}

TestOutputStream::TestOutputStream()
{
    stream.ctx = this;
    stream.write = streamWrite;
}
