#pragma once
// A host callback that answers audioMasterVersion and records every other
// call, for tests that drive an instance as a host would. The callback has no
// user pointer of its own, so the record is one per thread.

#include <cstdint>
#include <vector>

#include "plugin/VstAbi.h"

struct HostCall {
    int32_t opcode;
    int32_t index;
    float opt;
};

struct RecordingHost {
    static std::vector<HostCall>& calls()
    {
        thread_local std::vector<HostCall> recorded;
        return recorded;
    }

    static intptr_t VSTCALLBACK callback(AEffect*, int32_t opcode, int32_t index, intptr_t, void*, float opt)
    {
        if (opcode == audioMasterVersion) return kVstVersion;
        calls().push_back({ opcode, index, opt });
        return 0;
    }

    static intptr_t VSTCALLBACK refusing(AEffect*, int32_t, int32_t, intptr_t, void*, float)
    {
        return 0;
    }
};
