#pragma once
// The plug-in's three process entry points, for tests that run the same case
// through each of them.

enum class Entry { accumulating, replacing, doubleReplacing };
inline constexpr Entry kEntries[] = { Entry::accumulating, Entry::replacing, Entry::doubleReplacing };

inline const char* entryName(Entry entry)
{
    switch (entry) {
    case Entry::accumulating: return "process";
    case Entry::replacing: return "processReplacing";
    case Entry::doubleReplacing: return "processDoubleReplacing";
    }
    return "";
}
