// What the mouse does on the panel. Every change of a parameter reaches the
// host as begin edit, automate and end edit; a knob drag spreads those over
// its press, its moves and its end, and ends exactly once however it ends.

#include "editor/EditorWindow.h"
#include "editor/HitRegions.h"
#include "editor/PointerRules.h"
#include "plugin/PluginInstance.h"
#include "plugin/Programs.h"

void EditorWindow::press(int32_t x, int32_t y)
{
    // A press while a gesture is still open means its release went missing.
    // Ending it here, as the release would have, keeps the host's edit
    // balanced and lets go of the mouse before anything else happens.
    endDrag();

    const ControlHit hit = hitTest(panelCoordinate(x, scale), panelCoordinate(y, scale));
    switch (hit.kind) {
    case ControlKind::None: return;
    case ControlKind::Knob:
        dragLastY = y;
        dragIndex = hit.target;
        tellHost(audioMasterBeginEdit, hit.target, 0.0f);
        capturePointer();
        return;
    case ControlKind::Selector:
        setParameterFromEditor(hit.target, nextSelectorValue(owner->params[hit.target].load(std::memory_order_relaxed),
                                                             kParameterInfo[hit.target].steps));
        return;
    case ControlKind::Bypass:
        setParameterFromEditor(kBypass, toggledBypassValue(owner->params[kBypass].load(std::memory_order_relaxed)));
        return;
    case ControlKind::Preset:
        // Always all eleven, changed or not; the current program stays as it is.
        for (int32_t i = 0; i < kParameterCount; ++i) setParameterFromEditor(i, kFactoryPrograms[hit.target][i]);
        return;
    case ControlKind::Appearance:
        // Not a parameter: the host only hears that its display may be stale.
        owner->appearance.exchange(hit.target);
        tellHost(audioMasterUpdateDisplay, 0, 0.0f);
        repaintLater();
        return;
    }
}

void EditorWindow::dragStep(int32_t y, bool fine)
{
    if (dragIndex < 0) return;
    const double oldValue = owner->params[dragIndex].load(std::memory_order_relaxed);
    // The appearance is read at every step: a drag after a change of look
    // moves at the new look's pace.
    // The same hand movement moves a knob as far at every scale.
    const double step = dragStepPerPixel(owner->appearance.load(), fine) / scale;
    const double v = sanitizeParameter(dragIndex, draggedValue(oldValue, dragLastY, y, step));
    owner->params[dragIndex].store(v, std::memory_order_relaxed);
    tellHost(audioMasterAutomate, dragIndex, static_cast<float>(v));
    repaintLater();
    dragLastY = y;
}

void EditorWindow::endDrag()
{
    if (dragIndex < 0) return;
    tellHost(audioMasterEndEdit, dragIndex, 0.0f);
    // The gesture is closed before the capture goes, so the news of the lost
    // capture that some window systems send finds nothing left to end.
    dragIndex = -1;
    releasePointer();
}

void EditorWindow::captureLost()
{
    if (dragIndex < 0) return;
    tellHost(audioMasterEndEdit, dragIndex, 0.0f);
    dragIndex = -1;
}

void EditorWindow::doubleClick(int32_t x, int32_t y)
{
    // The first click of the pair was an ordinary press; on the selectors and
    // buttons the second one therefore does nothing more.
    const ControlHit hit = hitTest(panelCoordinate(x, scale), panelCoordinate(y, scale));
    if (hit.kind == ControlKind::Knob) setParameterFromEditor(hit.target, kParameterInfo[hit.target].defaultValue);
}

void EditorWindow::wheel(int32_t x, int32_t y, int32_t wheelDelta)
{
    const ControlHit hit = hitTest(panelCoordinate(x, scale), panelCoordinate(y, scale));
    if (hit.kind != ControlKind::Knob) return;
    setParameterFromEditor(hit.target, wheeledValue(owner->params[hit.target].load(std::memory_order_relaxed), wheelDelta));
}
