// The state extension: exactly the VST2 plug-in's chunk, read and written
// through streams that may move a few bytes at a time; a state is read whole
// and checked before any of it counts.

#include "clap/ClapPlugin.h"

namespace {

// Far more than any chunk the VST2 plug-in reads.
constexpr uint64_t kMostStateBytes = 4096;

bool CLAPCALL save(const clap_plugin_t* clapPlugin, const clap_ostream_t* stream)
{
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    if (stream == nullptr || !plugin.onMainThread()) return false;
    void* chunk = nullptr;
    const auto size = static_cast<uint64_t>(plugin.dispatch(effGetChunk, 0, 0, &chunk));
    if (chunk == nullptr || size == 0) return false;
    for (uint64_t done = 0; done < size;) {
        const int64_t written = stream->write(stream, static_cast<const unsigned char*>(chunk) + done, size - done);
        if (written <= 0 || static_cast<uint64_t>(written) > size - done) return false;
        done += static_cast<uint64_t>(written);
    }
    return true;
}

bool CLAPCALL load(const clap_plugin_t* clapPlugin, const clap_istream_t* stream)
{
    ClapPlugin& plugin = clapPluginOf(clapPlugin);
    if (stream == nullptr || !plugin.onMainThread()) return false;
    unsigned char bytes[kMostStateBytes];
    uint64_t size = 0;
    for (;;) {
        // One byte past a full buffer tells a stream that ends there from one
        // that goes on.
        unsigned char probe = 0;
        const bool full = size == kMostStateBytes;
        const int64_t got = full ? stream->read(stream, &probe, 1) : stream->read(stream, bytes + size, kMostStateBytes - size);
        if (got < 0) return false;
        if (got == 0) break;
        if (full || static_cast<uint64_t>(got) > kMostStateBytes - size) return false;
        size += static_cast<uint64_t>(got);
    }
    if (plugin.dispatch(effSetChunk, 0, static_cast<intptr_t>(size), bytes) == 0) return false;
    if (plugin.hostParams != nullptr) plugin.hostParams->rescan(plugin.host, kClapParamRescanValues);
    return true;
}

}  // namespace

const clap_plugin_state_t kClapState = { save, load };
