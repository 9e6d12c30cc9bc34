#include "lv2/Lv2Uris.h"

#include <lv2/atom/atom.h>

#include "lv2/Lv2Ports.h"

void mapLv2Uris(LV2_URID_Map* map, Lv2Uris& uris)
{
    auto urid = [map](const char* uri) { return map->map(map->handle, uri); };
    uris.atomInt = urid(LV2_ATOM__Int);
    uris.atomDouble = urid(LV2_ATOM__Double);
    uris.atomObject = urid(LV2_ATOM__Object);
    uris.atomSequence = urid(LV2_ATOM__Sequence);
    uris.panel = urid(TAMAROK_LV2_PANEL_URI);
    uris.panelRequest = urid(TAMAROK_LV2_PANEL_REQUEST_URI);
    uris.appearance = urid(TAMAROK_LV2_APPEARANCE_URI);
    uris.zoom = urid(TAMAROK_LV2_ZOOM_URI);
    uris.program = urid(TAMAROK_LV2_PROGRAM_URI);
}
