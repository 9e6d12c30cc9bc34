#include "lv2/Lv2Uris.h"

#include <lv2/atom/atom.h>
#include <lv2/patch/patch.h>

#include "lv2/Lv2Ports.h"

void mapLv2Uris(LV2_URID_Map* map, Lv2Uris& uris)
{
    auto urid = [map](const char* uri) { return map->map(map->handle, uri); };
    uris.atomInt = urid(LV2_ATOM__Int);
    uris.atomObject = urid(LV2_ATOM__Object);
    uris.atomSequence = urid(LV2_ATOM__Sequence);
    uris.patchGet = urid(LV2_PATCH__Get);
    uris.patchSet = urid(LV2_PATCH__Set);
    uris.patchProperty = urid(LV2_PATCH__property);
    uris.patchValue = urid(LV2_PATCH__value);
    uris.appearance = urid(TAMAROK_LV2_APPEARANCE_URI);
    uris.program = urid(TAMAROK_LV2_PROGRAM_URI);
}
