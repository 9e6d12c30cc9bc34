#pragma once
// The URIDs the plug-in and its UI both use, mapped once per instance.

#include <lv2/urid/urid.h>

struct Lv2Uris {
    LV2_URID atomInt = 0;
    LV2_URID atomDouble = 0;
    LV2_URID atomObject = 0;
    LV2_URID atomSequence = 0;
    LV2_URID panel = 0;
    LV2_URID panelRequest = 0;
    LV2_URID appearance = 0;
    LV2_URID zoom = 0;
    LV2_URID program = 0;
};

void mapLv2Uris(LV2_URID_Map* map, Lv2Uris& uris);
