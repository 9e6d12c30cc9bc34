#include "lv2/Lv2PanelMessage.h"

#include <lv2/atom/util.h>

#include <cmath>
#include <cstddef>

#include "editor/EditorScale.h"
#include "panel/AppearancePalette.h"

bool isAppearance(int32_t appearance)
{
    return appearance >= 0 && appearance < kAppearanceCount;
}

bool isZoomChoice(double zoom)
{
    return zoom == 0.0 || (std::isfinite(zoom) && zoom >= kSmallestScale && zoom <= kLargestScale);
}

namespace {

// The value of the object's first property with `key`, or null. The atom
// utilities trust the sizes they walk by; here a property whose header or
// value would reach past the object ends the walk, as an event that would
// reach past its sequence ends the plug-in's reading of it.
const LV2_Atom* findProperty(const LV2_Atom_Object& object, LV2_URID key)
{
    const auto* body = reinterpret_cast<const uint8_t*>(&object.body);
    const size_t size = object.atom.size;
    size_t at = sizeof(LV2_Atom_Object_Body);
    while (at <= size && size - at >= sizeof(LV2_Atom_Property_Body)) {
        const auto* property = reinterpret_cast<const LV2_Atom_Property_Body*>(body + at);
        if (property->value.size > size - at - sizeof(LV2_Atom_Property_Body)) return nullptr;
        if (property->key == key) return &property->value;
        at += sizeof(LV2_Atom_Property_Body) + lv2_atom_pad_size(property->value.size);
    }
    return nullptr;
}

}  // namespace

PanelSettings readPanelMessage(const Lv2Uris& uris, const LV2_Atom_Object& object)
{
    PanelSettings settings;
    if (object.atom.size < sizeof(LV2_Atom_Object_Body) || object.body.otype != uris.panel) return settings;
    const LV2_Atom* appearance = findProperty(object, uris.appearance);
    const LV2_Atom* zoom = findProperty(object, uris.zoom);
    if (appearance != nullptr && appearance->type == uris.atomInt && appearance->size == sizeof(int32_t)) {
        const int32_t value = reinterpret_cast<const LV2_Atom_Int*>(appearance)->body;
        if (isAppearance(value)) settings.appearance = value;
    }
    if (zoom != nullptr && zoom->type == uris.atomDouble && zoom->size == sizeof(double)) {
        const double value = reinterpret_cast<const LV2_Atom_Double*>(zoom)->body;
        if (isZoomChoice(value)) settings.zoom = value;
    }
    return settings;
}

bool forgePanelMessage(LV2_Atom_Forge& forge, const Lv2Uris& uris, const PanelSettings& settings)
{
    LV2_Atom_Forge_Frame frame;
    if (lv2_atom_forge_object(&forge, &frame, 0, uris.panel) == 0) return false;
    if (settings.appearance &&
        (lv2_atom_forge_key(&forge, uris.appearance) == 0 || lv2_atom_forge_int(&forge, *settings.appearance) == 0))
        return false;
    if (settings.zoom && (lv2_atom_forge_key(&forge, uris.zoom) == 0 || lv2_atom_forge_double(&forge, *settings.zoom) == 0))
        return false;
    lv2_atom_forge_pop(&forge, &frame);
    return true;
}

bool forgePanelRequest(LV2_Atom_Forge& forge, const Lv2Uris& uris)
{
    LV2_Atom_Forge_Frame frame;
    if (lv2_atom_forge_object(&forge, &frame, 0, uris.panelRequest) == 0) return false;
    lv2_atom_forge_pop(&forge, &frame);
    return true;
}
