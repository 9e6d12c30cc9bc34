// The module's one export on Linux; the version script keeps everything
// else local.

#include "clap/ClapEntry.h"

extern "C" __attribute__((visibility("default"))) const clap_plugin_entry_t clap_entry = {
    kClapVersion,
    clapEntryInit,
    clapEntryDeinit,
    clapEntryFactory,
};
