#pragma once
// Counts the allocations and mutex locks of a watched thread. Linked into a
// program, AudioThreadWatch.cpp replaces the global allocation functions and
// malloc, calloc, realloc and pthread_mutex_lock; a program that exports
// them (CMake's ENABLE_EXPORTS) has every library it loads later, plug-ins
// that carry their own C++ runtime included, call its versions.

// Counts what the calling thread does while `on`.
void watchThisThread(bool on);

void resetWatchCounts();
long watchedAllocations();
long watchedLocks();

// Whether the program's replacements are the ones the dynamic linker hands
// to the libraries it loads.
bool watchCoversLoadedLibraries();
