#pragma once
// The part of the CLAP binary interface this plug-in speaks, declared from
// the published interface: struct layouts, ids, flags and constants. CLAP is
// plain C: tables of function pointers, natural alignment, the platform's
// C calling convention.

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define CLAPCALL __cdecl
#else
#define CLAPCALL
#endif

using clap_id = uint32_t;
inline constexpr clap_id kClapInvalidId = UINT32_MAX;
inline constexpr uint32_t kClapNameSize = 256;
inline constexpr uint32_t kClapPathSize = 1024;

struct clap_version_t {
    uint32_t major;
    uint32_t minor;
    uint32_t revision;
};
// The version this plug-in was written against; hosts of any 1.x load it.
inline constexpr clap_version_t kClapVersion = { 1, 2, 2 };

struct clap_host_t {
    clap_version_t clap_version;
    void* host_data;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    const void*(CLAPCALL* get_extension)(const clap_host_t* host, const char* extension_id);
    void(CLAPCALL* request_restart)(const clap_host_t* host);
    void(CLAPCALL* request_process)(const clap_host_t* host);
    void(CLAPCALL* request_callback)(const clap_host_t* host);
};

// Events.
inline constexpr uint16_t kClapCoreEventSpaceId = 0;
inline constexpr uint16_t kClapEventParamValue = 5;
inline constexpr uint16_t kClapEventParamMod = 6;
inline constexpr uint16_t kClapEventParamGestureBegin = 7;
inline constexpr uint16_t kClapEventParamGestureEnd = 8;

struct clap_event_header_t {
    uint32_t size;
    uint32_t time;
    uint16_t space_id;
    uint16_t type;
    uint32_t flags;
};

struct clap_event_param_value_t {
    clap_event_header_t header;
    clap_id param_id;
    void* cookie;
    int32_t note_id;
    int16_t port_index;
    int16_t channel;
    int16_t key;
    double value;
};

struct clap_event_param_gesture_t {
    clap_event_header_t header;
    clap_id param_id;
};

struct clap_input_events_t {
    void* ctx;
    uint32_t(CLAPCALL* size)(const clap_input_events_t* list);
    const clap_event_header_t*(CLAPCALL* get)(const clap_input_events_t* list, uint32_t index);
};

struct clap_output_events_t {
    void* ctx;
    bool(CLAPCALL* try_push)(const clap_output_events_t* list, const clap_event_header_t* event);
};

static_assert(sizeof(clap_event_header_t) == 16);
static_assert(offsetof(clap_event_param_value_t, cookie) == 24);
static_assert(offsetof(clap_event_param_value_t, value) == 48);
static_assert(sizeof(clap_event_param_value_t) == 56);
static_assert(sizeof(clap_event_param_gesture_t) == 20);

// Processing.
inline constexpr int32_t kClapProcessError = 0;
inline constexpr int32_t kClapProcessContinue = 1;
inline constexpr int32_t kClapProcessContinueIfNotQuiet = 2;

struct clap_audio_buffer_t {
    float** data32;
    double** data64;
    uint32_t channel_count;
    uint32_t latency;
    uint64_t constant_mask;
};

struct clap_process_t {
    int64_t steady_time;
    uint32_t frames_count;
    const void* transport;
    const clap_audio_buffer_t* audio_inputs;
    clap_audio_buffer_t* audio_outputs;
    uint32_t audio_inputs_count;
    uint32_t audio_outputs_count;
    const clap_input_events_t* in_events;
    const clap_output_events_t* out_events;
};

static_assert(sizeof(clap_audio_buffer_t) == 32);
static_assert(offsetof(clap_process_t, audio_inputs) == 24);
static_assert(offsetof(clap_process_t, in_events) == 48);
static_assert(sizeof(clap_process_t) == 64);

// The plug-in and its factory.
struct clap_plugin_descriptor_t {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
    const char* url;
    const char* manual_url;
    const char* support_url;
    const char* version;
    const char* description;
    const char* const* features;
};

struct clap_plugin_t {
    const clap_plugin_descriptor_t* desc;
    void* plugin_data;
    bool(CLAPCALL* init)(const clap_plugin_t* plugin);
    void(CLAPCALL* destroy)(const clap_plugin_t* plugin);
    bool(CLAPCALL* activate)(const clap_plugin_t* plugin, double sample_rate, uint32_t min_frames_count,
                             uint32_t max_frames_count);
    void(CLAPCALL* deactivate)(const clap_plugin_t* plugin);
    bool(CLAPCALL* start_processing)(const clap_plugin_t* plugin);
    void(CLAPCALL* stop_processing)(const clap_plugin_t* plugin);
    void(CLAPCALL* reset)(const clap_plugin_t* plugin);
    int32_t(CLAPCALL* process)(const clap_plugin_t* plugin, const clap_process_t* process);
    const void*(CLAPCALL* get_extension)(const clap_plugin_t* plugin, const char* id);
    void(CLAPCALL* on_main_thread)(const clap_plugin_t* plugin);
};

inline constexpr char kClapPluginFactoryId[] = "clap.plugin-factory";

struct clap_plugin_factory_t {
    uint32_t(CLAPCALL* get_plugin_count)(const clap_plugin_factory_t* factory);
    const clap_plugin_descriptor_t*(CLAPCALL* get_plugin_descriptor)(const clap_plugin_factory_t* factory, uint32_t index);
    const clap_plugin_t*(CLAPCALL* create_plugin)(const clap_plugin_factory_t* factory, const clap_host_t* host,
                                                 const char* plugin_id);
};

struct clap_plugin_entry_t {
    clap_version_t clap_version;
    bool(CLAPCALL* init)(const char* plugin_path);
    void(CLAPCALL* deinit)();
    const void*(CLAPCALL* get_factory)(const char* factory_id);
};

// Parameters.
inline constexpr char kClapExtParams[] = "clap.params";
inline constexpr uint32_t kClapParamIsStepped = 1 << 0;
inline constexpr uint32_t kClapParamIsBypass = 1 << 4;
inline constexpr uint32_t kClapParamIsAutomatable = 1 << 5;
inline constexpr uint32_t kClapParamIsEnum = 1 << 16;
inline constexpr uint32_t kClapParamRescanValues = 1 << 0;

struct clap_param_info_t {
    clap_id id;
    uint32_t flags;
    void* cookie;
    char name[kClapNameSize];
    char module[kClapPathSize];
    double min_value;
    double max_value;
    double default_value;
};
static_assert(offsetof(clap_param_info_t, name) == 16);
static_assert(offsetof(clap_param_info_t, min_value) == 1296);
static_assert(sizeof(clap_param_info_t) == 1320);

struct clap_plugin_params_t {
    uint32_t(CLAPCALL* count)(const clap_plugin_t* plugin);
    bool(CLAPCALL* get_info)(const clap_plugin_t* plugin, uint32_t param_index, clap_param_info_t* param_info);
    bool(CLAPCALL* get_value)(const clap_plugin_t* plugin, clap_id param_id, double* out_value);
    bool(CLAPCALL* value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer,
                                  uint32_t out_buffer_capacity);
    bool(CLAPCALL* text_to_value)(const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                                  double* out_value);
    void(CLAPCALL* flush)(const clap_plugin_t* plugin, const clap_input_events_t* in, const clap_output_events_t* out);
};

struct clap_host_params_t {
    void(CLAPCALL* rescan)(const clap_host_t* host, uint32_t flags);
    void(CLAPCALL* clear)(const clap_host_t* host, clap_id param_id, uint32_t flags);
    void(CLAPCALL* request_flush)(const clap_host_t* host);
};

// Audio ports, latency, tail, render.
inline constexpr char kClapExtAudioPorts[] = "clap.audio-ports";
inline constexpr char kClapPortStereo[] = "stereo";
inline constexpr uint32_t kClapAudioPortIsMain = 1 << 0;
inline constexpr uint32_t kClapAudioPortSupports64Bits = 1 << 1;

struct clap_audio_port_info_t {
    clap_id id;
    char name[kClapNameSize];
    uint32_t flags;
    uint32_t channel_count;
    const char* port_type;
    clap_id in_place_pair;
};
static_assert(offsetof(clap_audio_port_info_t, port_type) == 272);
static_assert(sizeof(clap_audio_port_info_t) == 288);

struct clap_plugin_audio_ports_t {
    uint32_t(CLAPCALL* count)(const clap_plugin_t* plugin, bool is_input);
    bool(CLAPCALL* get)(const clap_plugin_t* plugin, uint32_t index, bool is_input, clap_audio_port_info_t* info);
};

inline constexpr char kClapExtLatency[] = "clap.latency";
struct clap_plugin_latency_t {
    uint32_t(CLAPCALL* get)(const clap_plugin_t* plugin);
};

inline constexpr char kClapExtTail[] = "clap.tail";
struct clap_plugin_tail_t {
    uint32_t(CLAPCALL* get)(const clap_plugin_t* plugin);
};

// State.
inline constexpr char kClapExtState[] = "clap.state";

struct clap_istream_t {
    void* ctx;
    int64_t(CLAPCALL* read)(const clap_istream_t* stream, void* buffer, uint64_t size);
};
struct clap_ostream_t {
    void* ctx;
    int64_t(CLAPCALL* write)(const clap_ostream_t* stream, const void* buffer, uint64_t size);
};

struct clap_plugin_state_t {
    bool(CLAPCALL* save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
    bool(CLAPCALL* load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
};
struct clap_host_state_t {
    void(CLAPCALL* mark_dirty)(const clap_host_t* host);
};

// The GUI, and the host's timers and descriptors that serve it on Linux.
inline constexpr char kClapExtGui[] = "clap.gui";
inline constexpr char kClapWindowApiWin32[] = "win32";
inline constexpr char kClapWindowApiX11[] = "x11";

struct clap_window_t {
    const char* api;
    union {
        unsigned long x11;
        void* win32;
        void* ptr;
    };
};

struct clap_gui_resize_hints_t {
    bool can_resize_horizontally;
    bool can_resize_vertically;
    bool preserve_aspect_ratio;
    uint32_t aspect_ratio_width;
    uint32_t aspect_ratio_height;
};

struct clap_plugin_gui_t {
    bool(CLAPCALL* is_api_supported)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    bool(CLAPCALL* get_preferred_api)(const clap_plugin_t* plugin, const char** api, bool* is_floating);
    bool(CLAPCALL* create)(const clap_plugin_t* plugin, const char* api, bool is_floating);
    void(CLAPCALL* destroy)(const clap_plugin_t* plugin);
    bool(CLAPCALL* set_scale)(const clap_plugin_t* plugin, double scale);
    bool(CLAPCALL* get_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool(CLAPCALL* can_resize)(const clap_plugin_t* plugin);
    bool(CLAPCALL* get_resize_hints)(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints);
    bool(CLAPCALL* adjust_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
    bool(CLAPCALL* set_size)(const clap_plugin_t* plugin, uint32_t width, uint32_t height);
    bool(CLAPCALL* set_parent)(const clap_plugin_t* plugin, const clap_window_t* window);
    bool(CLAPCALL* set_transient)(const clap_plugin_t* plugin, const clap_window_t* window);
    void(CLAPCALL* suggest_title)(const clap_plugin_t* plugin, const char* title);
    bool(CLAPCALL* show)(const clap_plugin_t* plugin);
    bool(CLAPCALL* hide)(const clap_plugin_t* plugin);
};

struct clap_host_gui_t {
    void(CLAPCALL* resize_hints_changed)(const clap_host_t* host);
    bool(CLAPCALL* request_resize)(const clap_host_t* host, uint32_t width, uint32_t height);
    bool(CLAPCALL* request_show)(const clap_host_t* host);
    bool(CLAPCALL* request_hide)(const clap_host_t* host);
    void(CLAPCALL* closed)(const clap_host_t* host, bool was_destroyed);
};

inline constexpr char kClapExtTimerSupport[] = "clap.timer-support";
struct clap_plugin_timer_support_t {
    void(CLAPCALL* on_timer)(const clap_plugin_t* plugin, clap_id timer_id);
};
struct clap_host_timer_support_t {
    bool(CLAPCALL* register_timer)(const clap_host_t* host, uint32_t period_ms, clap_id* timer_id);
    bool(CLAPCALL* unregister_timer)(const clap_host_t* host, clap_id timer_id);
};

inline constexpr char kClapExtPosixFdSupport[] = "clap.posix-fd-support";
inline constexpr uint32_t kClapPosixFdRead = 1 << 0;
inline constexpr uint32_t kClapPosixFdError = 1 << 2;
struct clap_plugin_posix_fd_support_t {
    void(CLAPCALL* on_fd)(const clap_plugin_t* plugin, int fd, uint32_t flags);
};
struct clap_host_posix_fd_support_t {
    bool(CLAPCALL* register_fd)(const clap_host_t* host, int fd, uint32_t flags);
    bool(CLAPCALL* modify_fd)(const clap_host_t* host, int fd, uint32_t flags);
    bool(CLAPCALL* unregister_fd)(const clap_host_t* host, int fd);
};

inline constexpr char kClapExtThreadCheck[] = "clap.thread-check";
struct clap_host_thread_check_t {
    bool(CLAPCALL* is_main_thread)(const clap_host_t* host);
    bool(CLAPCALL* is_audio_thread)(const clap_host_t* host);
};

// Presets: loading one, and the factory that lists them for a host's browser.
inline constexpr char kClapExtPresetLoad[] = "clap.preset-load/2";
inline constexpr char kClapExtPresetLoadCompat[] = "clap.preset-load.draft/2";
inline constexpr uint32_t kClapPresetDiscoveryLocationPlugin = 1;
inline constexpr uint32_t kClapPresetDiscoveryIsFactoryContent = 1 << 0;

struct clap_plugin_preset_load_t {
    bool(CLAPCALL* from_location)(const clap_plugin_t* plugin, uint32_t location_kind, const char* location,
                                  const char* load_key);
};
struct clap_host_preset_load_t {
    void(CLAPCALL* on_error)(const clap_host_t* host, uint32_t location_kind, const char* location, const char* load_key,
                             int32_t os_error, const char* msg);
    void(CLAPCALL* loaded)(const clap_host_t* host, uint32_t location_kind, const char* location, const char* load_key);
};

inline constexpr char kClapPresetDiscoveryFactoryId[] = "clap.preset-discovery-factory/2";
inline constexpr char kClapPresetDiscoveryFactoryIdCompat[] = "clap.preset-discovery-factory/draft-2";

struct clap_universal_plugin_id_t {
    const char* abi;
    const char* id;
};

struct clap_preset_discovery_metadata_receiver_t {
    void* receiver_data;
    void(CLAPCALL* on_error)(const clap_preset_discovery_metadata_receiver_t* receiver, int32_t os_error,
                             const char* error_message);
    bool(CLAPCALL* begin_preset)(const clap_preset_discovery_metadata_receiver_t* receiver, const char* name,
                                 const char* load_key);
    void(CLAPCALL* add_plugin_id)(const clap_preset_discovery_metadata_receiver_t* receiver,
                                  const clap_universal_plugin_id_t* plugin_id);
    void(CLAPCALL* set_soundpack_id)(const clap_preset_discovery_metadata_receiver_t* receiver, const char* soundpack_id);
    void(CLAPCALL* set_flags)(const clap_preset_discovery_metadata_receiver_t* receiver, uint32_t flags);
    void(CLAPCALL* add_creator)(const clap_preset_discovery_metadata_receiver_t* receiver, const char* creator);
    void(CLAPCALL* set_description)(const clap_preset_discovery_metadata_receiver_t* receiver, const char* description);
    void(CLAPCALL* set_timestamps)(const clap_preset_discovery_metadata_receiver_t* receiver, uint64_t creation_time,
                                   uint64_t modification_time);
    void(CLAPCALL* add_feature)(const clap_preset_discovery_metadata_receiver_t* receiver, const char* feature);
    void(CLAPCALL* add_extra_info)(const clap_preset_discovery_metadata_receiver_t* receiver, const char* key,
                                   const char* value);
};

struct clap_preset_discovery_filetype_t {
    const char* name;
    const char* description;
    const char* file_extension;
};

struct clap_preset_discovery_location_t {
    uint32_t flags;
    const char* name;
    uint32_t kind;
    const char* location;
};

struct clap_preset_discovery_provider_descriptor_t {
    clap_version_t clap_version;
    const char* id;
    const char* name;
    const char* vendor;
};

struct clap_preset_discovery_provider_t {
    const clap_preset_discovery_provider_descriptor_t* desc;
    void* provider_data;
    bool(CLAPCALL* init)(const clap_preset_discovery_provider_t* provider);
    void(CLAPCALL* destroy)(const clap_preset_discovery_provider_t* provider);
    bool(CLAPCALL* get_metadata)(const clap_preset_discovery_provider_t* provider, uint32_t location_kind,
                                 const char* location, const clap_preset_discovery_metadata_receiver_t* metadata_receiver);
    const void*(CLAPCALL* get_extension)(const clap_preset_discovery_provider_t* provider, const char* extension_id);
};

struct clap_preset_discovery_indexer_t {
    clap_version_t clap_version;
    const char* name;
    const char* vendor;
    const char* url;
    const char* version;
    void* indexer_data;
    bool(CLAPCALL* declare_filetype)(const clap_preset_discovery_indexer_t* indexer,
                                     const clap_preset_discovery_filetype_t* filetype);
    bool(CLAPCALL* declare_location)(const clap_preset_discovery_indexer_t* indexer,
                                     const clap_preset_discovery_location_t* location);
    bool(CLAPCALL* declare_soundpack)(const clap_preset_discovery_indexer_t* indexer, const void* soundpack);
    const void*(CLAPCALL* get_extension)(const clap_preset_discovery_indexer_t* indexer, const char* extension_id);
};

struct clap_preset_discovery_factory_t {
    uint32_t(CLAPCALL* count)(const clap_preset_discovery_factory_t* factory);
    const clap_preset_discovery_provider_descriptor_t*(CLAPCALL* get_descriptor)(
        const clap_preset_discovery_factory_t* factory, uint32_t index);
    const clap_preset_discovery_provider_t*(CLAPCALL* create)(const clap_preset_discovery_factory_t* factory,
                                                             const clap_preset_discovery_indexer_t* indexer,
                                                             const char* provider_id);
};
