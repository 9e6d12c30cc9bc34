#pragma once
// The one heap record per plug-in instance. It begins with the AEffect header,
// so the pointer the host holds and the instance are the same address.

#include <atomic>
#include <cstdint>

#include "dsp/FilterVoice.h"
#include "editor/EditorScale.h"
#include "plugin/Parameters.h"
#include "plugin/StateChunk.h"
#include "plugin/VstAbi.h"

struct EditorWindow;

constexpr int32_t kProgramNameBytes = 25;  // 24 characters and a terminating zero
// The unique ID hosts keep in projects; fixed forever.
constexpr int32_t kPluginUniqueId = fourCharCode('T', 'M', 'K', '2');

struct PluginInstance {
    AEffect effect{};
    audioMasterCallback hostCallback = nullptr;
    FilterVoice voice;
    ParameterStore params;
    std::atomic<int32_t> currentProgram{0};
    std::atomic<int32_t> appearance{0};
    std::atomic<double> displayPosition{0.5};
    unsigned char chunkBuffer[kStateChunkBytes] = {};
    ERect editorRect{0, 0, 560, 900};
    EditorScaleSources scaleSources;
    EditorWindow* editor = nullptr;
    // An editor the host closed from inside one of the editor's own calls
    // to it: it is taken down once that call's handler has returned, at the
    // latest by the next closeEditor.
    EditorWindow* closingEditor = nullptr;
    double hostSampleRate = 44100.0;
    char programName[kProgramNameBytes] = "Sweep";

    // Destroys the open editor, if any; safe to call when none is open, and
    // from inside the editor's own calls to the host.
    void closeEditor();
};

// The instance behind a header the host hands back to us.
inline PluginInstance& instanceOf(AEffect* effect)
{
    return *static_cast<PluginInstance*>(effect->object);
}

// Makes a complete instance, or returns null when the host refuses to talk
// (no callback, or 0 for audioMasterVersion) or memory runs out.
AEffect* createPluginInstance(audioMasterCallback hostCallback);

// Opens the editor inside the host's window (an HWND on Windows, an X11
// window id on Linux); returns whether it exists. Each platform's editor
// window source provides it, and closeEditor.
bool openEditor(PluginInstance& instance, void* parentWindow);

// Makes the open editor, if any, follow a change of the instance's scale
// sources. Each platform's editor window source provides it.
void followEditorScale(PluginInstance& instance);
// The display's scale where an editor would open now, before it does.
double displayScaleBeforeOpen();

// Sets every value of a factory program, makes it the current program and
// names it; an index that is no program changes nothing. effSetProgram
// calls it for any program but the current one.
void selectFactoryProgram(PluginInstance& instance, int32_t program);

float VSTCALLBACK getParameter(AEffect* effect, int32_t index);
void VSTCALLBACK setParameter(AEffect* effect, int32_t index, float value);
