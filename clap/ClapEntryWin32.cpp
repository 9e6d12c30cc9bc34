// The module's one export on Windows.

#include "clap/ClapEntry.h"

extern "C" __declspec(dllexport) const clap_plugin_entry_t clap_entry = {
    kClapVersion,
    clapEntryInit,
    clapEntryDeinit,
    clapEntryFactory,
};
