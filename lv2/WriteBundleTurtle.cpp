// Writes the bundle's Turtle files from the plug-in's own tables at build
// time: the port ranges, defaults and switch words, and the factory
// presets, are the ones the VST2 plug-in uses and can never drift from them.
//
// usage: tamarok-lv2-turtle BUNDLE_DIR

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "lv2/Lv2Ports.h"
#include "plugin/ParameterText.h"
#include "plugin/ProductVersion.h"
#include "plugin/Programs.h"

// The product's version numbers as text, for the plug-in's description.
#define TAMAROK_TEXT_OF(x) #x
#define TAMAROK_TEXT(x) TAMAROK_TEXT_OF(x)

namespace {

// Each unit is written out with the parameter's own symbol and a rendering
// at the precision of the panel's readouts, and says which unit of the LV2
// units vocabulary it is where there is one.
struct PortUnit {
    const char* label;          // null: a switch, no unit
    const char* standardUnit;   // null: the vocabulary has none (Q)
};

inline constexpr PortUnit kPortUnits[] = {
    { "hertz", "units:hz" },
    { "hertz", "units:hz" },
    { "octaves", "units:oct" },
    { "percent", "units:pc" },
    { "quality factor", nullptr },
    { "decibels", "units:db" },
    { "decibels", "units:db" },
    { nullptr, nullptr },
    { nullptr, nullptr },
    { nullptr, nullptr },
    { nullptr, nullptr },
};
static_assert(std::size(kPortUnits) == kParameterCount);

// The port value a host stores for a normalized value: a float, written
// with the fewest digits that read back as the same float. Sums that
// cancel to rounding noise are written as the zero they stand for.
std::string portNumber(int32_t parameter, double normalized)
{
    float value = portValueFromNormalized(parameter, normalized);
    const ParameterInfo& info = kParameterInfo[parameter];
    if (std::fabs(value) < 1e-9 * (info.maximum - info.minimum)) value = 0.0f;
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    std::string number(text, written.ptr);
    // Turtle reads "1" as an integer and "1.0" as a decimal.
    if (number.find_first_of(".e") == std::string::npos) number += ".0";
    return number;
}

// The printf format a host renders a port's value with: the panel's
// readout, its decimals and the unit, with a percent sign doubled.
std::string unitRender(int32_t parameter)
{
    std::string render = "%." + std::to_string(kValueTextDecimals) + "f ";
    for (const char* c = kParameterInfo[parameter].unit; *c != '\0'; ++c) {
        render += *c;
        if (*c == '%') render += '%';
    }
    return render;
}

std::string lowercase(const char* text)
{
    std::string out(text);
    for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

constexpr const char* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n\n";

std::string presetUri(int32_t program)
{
    return std::string(TAMAROK_LV2_URI "#preset-") + lowercase(kProgramNames[program]);
}

void writeManifest(FILE* out)
{
    std::fputs(kPrefixes, out);
    std::fputs("<" TAMAROK_LV2_URI ">\n"
               "    a lv2:Plugin ;\n"
               "    lv2:binary <tamarok84.so> ;\n"
               "    rdfs:seeAlso <tamarok84.ttl> .\n\n"
               "<" TAMAROK_LV2_UI_URI ">\n"
               "    a ui:X11UI ;\n"
               "    ui:binary <tamarok84_ui.so> ;\n"
               "    rdfs:seeAlso <tamarok84.ttl> .\n",
               out);
    for (int32_t program = 0; program < kProgramCount; ++program)
        std::fprintf(out,
                     "\n<%s>\n"
                     "    a pset:Preset ;\n"
                     "    lv2:appliesTo <" TAMAROK_LV2_URI "> ;\n"
                     "    rdfs:seeAlso <presets.ttl> .\n",
                     presetUri(program).c_str());
}

void writeAudioPort(FILE* out, uint32_t index, bool input, const char* symbol, const char* name)
{
    std::fprintf(out,
                 "        a lv2:AudioPort , lv2:%s ;\n"
                 "        lv2:index %u ;\n"
                 "        lv2:symbol \"%s\" ;\n"
                 "        lv2:name \"%s\"\n",
                 input ? "InputPort" : "OutputPort", index, symbol, name);
}

void writeControlPort(FILE* out, int32_t parameter)
{
    const ParameterInfo& info = kParameterInfo[parameter];
    const bool enabled = parameter == kBypass;
    std::fprintf(out,
                 "        a lv2:InputPort , lv2:ControlPort ;\n"
                 "        lv2:index %u ;\n"
                 "        lv2:symbol \"%s\" ;\n"
                 "        lv2:name \"%s\" ;\n"
                 "        lv2:default %s ;\n"
                 "        lv2:minimum %s ;\n"
                 "        lv2:maximum %s",
                 controlPortOf(parameter), kControlPortSymbols[parameter], enabled ? "Enabled" : info.name,
                 portNumber(parameter, info.defaultValue).c_str(), portNumber(parameter, enabled ? 1.0 : 0.0).c_str(),
                 portNumber(parameter, enabled ? 0.0 : 1.0).c_str());
    if (enabled) std::fputs(" ;\n        lv2:designation lv2:enabled ;\n        lv2:portProperty lv2:toggled", out);
    const PortUnit& unit = kPortUnits[parameter];
    if (unit.label != nullptr) {
        std::fprintf(out,
                     " ;\n        units:unit [\n"
                     "            a units:Unit ;\n"
                     "            rdfs:label \"%s\" ;\n"
                     "            units:symbol \"%s\" ;\n"
                     "            units:render \"%s\"",
                     unit.label, kParameterInfo[parameter].unit, unitRender(parameter).c_str());
        if (unit.standardUnit != nullptr)
            std::fprintf(out, " ;\n            units:conversion [ units:factor 1.0 ; units:to %s ]", unit.standardUnit);
        std::fputs("\n        ]", out);
    }
    if (parameter == kRate || parameter == kCentre) std::fputs(" ;\n        lv2:portProperty pprops:logarithmic", out);
    if (info.steps > 0 && !enabled) {
        std::fputs(" ;\n        lv2:portProperty lv2:integer , lv2:enumeration ;\n        lv2:scalePoint", out);
        const char* separator = " ";
        for (int32_t position = 0; position <= info.steps; ++position) {
            std::fprintf(out, "%s[ rdfs:label \"%s\" ; rdf:value %d ]", separator, switchWord(parameter, position), position);
            separator = " , ";
        }
    }
    std::fputs("\n", out);
}

void writePlugin(FILE* out)
{
    std::fputs(kPrefixes, out);
    std::fputs("@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n", out);
    std::fputs("<" TAMAROK_LV2_URI ">\n"
               "    a lv2:Plugin , lv2:FilterPlugin , doap:Project ;\n"
               "    doap:name \"Tamarok84\" ;\n"
               "    doap:maintainer [ foaf:name \"Tamarok84 DSP\" ] ;\n"
               "    rdfs:comment \"An LFO-swept resonant band-pass filter with blend, gains and bypass.\" ;\n"
               "    lv2:minorVersion " TAMAROK_TEXT(TAMAROK_VERSION_MINOR) " ;\n"
               "    lv2:microVersion " TAMAROK_TEXT(TAMAROK_VERSION_PATCH) " ;\n"
               "    lv2:optionalFeature lv2:hardRTCapable , urid:map ;\n"
               "    lv2:extensionData state:interface ;\n"
               "    ui:ui <" TAMAROK_LV2_UI_URI "> ;\n"
               "    lv2:port [\n",
               out);
    writeAudioPort(out, kPortInputLeft, true, "in_left", "Left");
    std::fputs("    ] , [\n", out);
    writeAudioPort(out, kPortInputRight, true, "in_right", "Right");
    std::fputs("    ] , [\n", out);
    writeAudioPort(out, kPortOutputLeft, false, "out_left", "Left");
    std::fputs("    ] , [\n", out);
    writeAudioPort(out, kPortOutputRight, false, "out_right", "Right");
    for (int32_t parameter = 0; parameter < kParameterCount; ++parameter) {
        std::fputs("    ] , [\n", out);
        writeControlPort(out, parameter);
    }
    std::fprintf(out,
                 "    ] , [\n"
                 "        a lv2:OutputPort , lv2:ControlPort ;\n"
                 "        lv2:index %u ;\n"
                 "        lv2:symbol \"position\" ;\n"
                 "        lv2:name \"Position\" ;\n"
                 "        rdfs:comment \"Where the filter is on the Centre scale: 0 at 80 Hz, 1 at 8 kHz.\" ;\n"
                 "        lv2:default 0.5 ;\n"
                 "        lv2:minimum 0.0 ;\n"
                 "        lv2:maximum 1.0\n"
                 "    ] , [\n"
                 "        a lv2:InputPort , atom:AtomPort ;\n"
                 "        lv2:index %u ;\n"
                 "        lv2:symbol \"control\" ;\n"
                 "        lv2:name \"Control\" ;\n"
                 "        atom:bufferType atom:Sequence ;\n"
                 "        lv2:portProperty lv2:connectionOptional\n"
                 "    ] , [\n"
                 "        a lv2:OutputPort , atom:AtomPort ;\n"
                 "        lv2:index %u ;\n"
                 "        lv2:symbol \"notify\" ;\n"
                 "        lv2:name \"Notify\" ;\n"
                 "        atom:bufferType atom:Sequence ;\n"
                 "        lv2:portProperty lv2:connectionOptional\n"
                 "    ] .\n\n",
                 static_cast<unsigned>(kPortPosition), static_cast<unsigned>(kPortControl),
                 static_cast<unsigned>(kPortNotify));
    std::fputs("<" TAMAROK_LV2_UI_URI ">\n"
               "    a ui:X11UI ;\n"
               "    lv2:requiredFeature ui:parent , ui:idleInterface , urid:map ;\n"
               "    lv2:optionalFeature ui:resize , ui:touch , ui:noUserResize , opts:options ,\n"
               "        <http://lv2plug.in/ns/ext/instance-access> ;\n"
               "    opts:supportedOption ui:scaleFactor ;\n"
               "    lv2:extensionData ui:idleInterface ;\n"
               "    ui:portNotification [\n"
               "        ui:plugin <" TAMAROK_LV2_URI "> ;\n"
               "        lv2:symbol \"position\" ;\n"
               "        ui:protocol ui:floatProtocol\n"
               "    ] , [\n"
               "        ui:plugin <" TAMAROK_LV2_URI "> ;\n"
               "        lv2:symbol \"notify\" ;\n"
               "        ui:notifyType atom:Object\n"
               "    ] .\n\n"
               "<" TAMAROK_LV2_APPEARANCE_URI ">\n"
               "    a rdf:Property ;\n"
               "    rdfs:label \"appearance\" ;\n"
               "    rdfs:comment \"The panel's look: 0 original, 1 vintage, 2 silver.\" ;\n"
               "    rdfs:range xsd:int .\n\n"
               "<" TAMAROK_LV2_ZOOM_URI ">\n"
               "    a rdf:Property ;\n"
               "    rdfs:label \"zoom\" ;\n"
               "    rdfs:comment \"The panel's zoom chosen by the user, 1 to 3, or 0 to follow the display; kept by the instance, never saved.\" ;\n"
               "    rdfs:range xsd:double .\n\n"
               "<" TAMAROK_LV2_PANEL_URI ">\n"
               "    a rdfs:Class ;\n"
               "    rdfs:label \"panel settings\" ;\n"
               "    rdfs:comment \"A message between the UI and the plug-in on their atom ports: the panel's appearance, its zoom, or both.\" .\n\n"
               "<" TAMAROK_LV2_PANEL_REQUEST_URI ">\n"
               "    a rdfs:Class ;\n"
               "    rdfs:label \"panel settings request\" ;\n"
               "    rdfs:comment \"A message from the UI that asks the plug-in for the panel's appearance and zoom.\" .\n\n"
               "<" TAMAROK_LV2_PROGRAM_URI ">\n"
               "    a rdf:Property ;\n"
               "    rdfs:label \"program\" ;\n"
               "    rdfs:comment \"The current factory program, 0 to 4.\" ;\n"
               "    rdfs:range xsd:int .\n",
               out);
}

void writePresets(FILE* out)
{
    std::fputs(kPrefixes, out);
    for (int32_t program = 0; program < kProgramCount; ++program) {
        std::fprintf(out,
                     "<%s>\n"
                     "    a pset:Preset ;\n"
                     "    lv2:appliesTo <" TAMAROK_LV2_URI "> ;\n"
                     "    rdfs:label \"%s\" ;\n"
                     "    state:state [ <" TAMAROK_LV2_PROGRAM_URI "> \"%d\"^^xsd:int ] ;\n"
                     "    lv2:port",
                     presetUri(program).c_str(), kProgramNames[program], program);
        for (int32_t parameter = 0; parameter < kParameterCount; ++parameter)
            std::fprintf(out, "%s[ lv2:symbol \"%s\" ; pset:value %s ]", parameter == 0 ? " " : " ,\n        ",
                         kControlPortSymbols[parameter], portNumber(parameter, kFactoryPrograms[program][parameter]).c_str());
        std::fputs(" .\n\n", out);
    }
}

bool writeFile(const std::string& path, void (*write)(FILE*))
{
    FILE* out = std::fopen(path.c_str(), "w");
    if (out == nullptr) {
        std::fprintf(stderr, "tamarok-lv2-turtle: cannot write %s\n", path.c_str());
        return false;
    }
    write(out);
    const bool failed = std::ferror(out) != 0;
    return std::fclose(out) == 0 && !failed;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tamarok-lv2-turtle BUNDLE_DIR\n");
        return 2;
    }
    const std::string bundle = argv[1];
    const bool written = writeFile(bundle + "/manifest.ttl", writeManifest) &&
                         writeFile(bundle + "/tamarok84.ttl", writePlugin) &&
                         writeFile(bundle + "/presets.ttl", writePresets);
    return written ? 0 : 1;
}
