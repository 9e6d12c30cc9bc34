// The editor's side of every edit and every paint, the same on each platform.

#include "editor/EditorWindow.h"

#include "plugin/PluginInstance.h"

intptr_t EditorWindow::tellHost(int32_t opcode, int32_t index, float opt, intptr_t value)
{
    const audioMasterCallback host = owner->hostCallback;
    if (!host) return 0;
    ++hostCallDepth;
    const intptr_t answer = host(&owner->effect, opcode, index, value, nullptr, opt);
    --hostCallDepth;
    return answer;
}

void EditorWindow::followScale()
{
    const double wanted = effectiveScale(owner->scaleSources);
    if (wanted == scale) return;
    const EditorSize size = editorSizeAt(wanted);
    if (tellHost(audioMasterSizeWindow, size.width, 0.0f, size.height) == 0) return;
    scale = wanted;
    painter.setScale(wanted);
    resizeWindow(size);
    repaintLater();
}

void EditorWindow::chooseScale(double userScale)
{
    owner->scaleSources.user = userScale;
    followScale();
}

void EditorWindow::setParameterFromEditor(int32_t index, double value)
{
    tellHost(audioMasterBeginEdit, index, 0.0f);
    const double v = sanitizeParameter(index, value);
    owner->params[index].store(v, std::memory_order_relaxed);
    tellHost(audioMasterAutomate, index, static_cast<float>(v));
    repaintLater();
    tellHost(audioMasterEndEdit, index, 0.0f);
}

void EditorWindow::paintPanel(CanvasTarget target)
{
    double values[kParameterCount];
    for (int32_t i = 0; i < kParameterCount; ++i) values[i] = owner->params[i].load(std::memory_order_relaxed);
    painter.paint(target, owner->appearance.load(), values, owner->displayPosition.load(std::memory_order_relaxed));
}
