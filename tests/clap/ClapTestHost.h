#pragma once
// A CLAP host for the tests: it loads Tamarok84.clap as hosts do (the DLL
// under Wine, the shared object natively) through clap_entry, makes
// instances through the plug-in factory, and gives them the host's side:
// its extensions, with every call recorded, event lists and streams.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "clap/ClapAbi.h"

struct ClapModule {
    void* library = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    std::string error;
};
// Loaded once per program and kept, as hosts keep it; clap_entry's init is
// called once here.
const ClapModule& clapModule();
std::string clapModulePath();
const clap_plugin_factory_t* clapPluginFactory();

// What the plug-in asked of the host, in order.
struct HostRecord {
    int flushRequests = 0;
    int dirtyMarks = 0;
    std::vector<uint32_t> rescans;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    std::vector<std::string> presetsLoaded;
    int presetErrors = 0;
};

// The host: what it offers can be switched off per test.
struct TestClapHost {
    clap_host_t host{};
    HostRecord record;
    bool offersTimersAndDescriptors = true;
    bool acceptsResize = true;
    std::thread::id mainThread = std::this_thread::get_id();
    bool audioThreadHere = true;  // is_audio_thread's answer
    struct Timer {
        clap_id id;
        uint32_t periodMs;
    };
    std::vector<Timer> timers;
    std::vector<int> descriptors;
    clap_id nextTimerId = 1;

    TestClapHost();
    TestClapHost(const TestClapHost&) = delete;
    TestClapHost& operator=(const TestClapHost&) = delete;
};

// One instance, initialized, destroyed when the test ends.
struct TestClapPlugin {
    TestClapHost host;
    const clap_plugin_t* plugin = nullptr;

    TestClapPlugin();
    TestClapPlugin(const TestClapPlugin&) = delete;
    TestClapPlugin& operator=(const TestClapPlugin&) = delete;
    ~TestClapPlugin();

    template <typename Extension>
    const Extension* extension(const char* id) const
    {
        return static_cast<const Extension*>(plugin->get_extension(plugin, id));
    }
    const clap_plugin_params_t& params() const { return *extension<clap_plugin_params_t>(kClapExtParams); }
    const clap_plugin_state_t& state() const { return *extension<clap_plugin_state_t>(kClapExtState); }
    bool start(double sampleRate, uint32_t maxFrames);
    void stop();
    std::vector<unsigned char> saved() const;
    double value(clap_id id) const;
};

// The host's events for one block, in time order as the host sends them
// (or not, where a test says so).
struct TestEventList {
    clap_input_events_t list{};
    std::vector<clap_event_param_value_t> values;

    TestEventList();
    void add(clap_id id, uint32_t time, double plainValue);
    const clap_input_events_t* events() { return &list; }
};

// What the plug-in sends the host.
struct RecordingOutputList {
    clap_output_events_t list{};
    struct Event {
        uint16_t type;
        clap_id id;
        double value;
        bool operator==(const Event&) const = default;
    };
    std::vector<Event> events;

    RecordingOutputList();
    const clap_output_events_t* output() { return &list; }
};

// Streams over bytes that move at most `pieceBytes` at a time (0: all
// asked), and fail after `failAfter` calls (-1: never).
struct TestInputStream {
    clap_istream_t stream{};
    std::vector<unsigned char> bytes;
    size_t at = 0;
    uint64_t pieceBytes = 0;
    int failAfter = -1;
    int calls = 0;

    explicit TestInputStream(std::vector<unsigned char> contents);
};

struct TestOutputStream {
    clap_ostream_t stream{};
    std::vector<unsigned char> bytes;
    uint64_t pieceBytes = 0;

    TestOutputStream();
};
