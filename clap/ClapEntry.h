#pragma once
// The module's entry table: clap_entry, exported by each platform's entry
// source with the functions here.

#include "clap/ClapAbi.h"

bool CLAPCALL clapEntryInit(const char* pluginPath);
void CLAPCALL clapEntryDeinit();
const void* CLAPCALL clapEntryFactory(const char* factoryId);
