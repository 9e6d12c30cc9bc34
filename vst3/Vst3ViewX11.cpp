// The view on Linux: the editor is a child of the host's X11 window with no
// thread of its own. The host's run loop serves it, when its X connection
// has news and on a timer, so every call it makes to the host comes from the
// host's UI thread. A host whose frame offers no run loop gets no editor.

#include "editor/EditorServedByHost.h"
#include "vst3/Vst3View.h"

namespace {

// Often enough for the editor's repaint period and a smooth meter.
constexpr uint64_t kServePeriodMs = 20;

// The handlers live inside the view and are counted with it.
tresult VST3CALL queryHandler(void*, const Vst3Uid&, void** obj)
{
    if (obj != nullptr) *obj = nullptr;
    return kNoInterface;
}

uint32_t VST3CALL addHandlerReference(void* self)
{
    return viewOf(self).references.fetch_add(1) + 1;
}

// The host never holds the last reference to a handler: the view lets go
// of the run loop before it goes.
uint32_t VST3CALL releaseHandler(void* self)
{
    return viewOf(self).references.fetch_sub(1) - 1;
}

void serve(Vst3View& view)
{
    PluginInstance& instance = view.plugin->instance();
    if (view.editor != nullptr && instance.editor == view.editor) serveEditor(instance);
}

void VST3CALL onFDIsSet(void* self, int)
{
    serve(viewOf(self));
}

void VST3CALL onTimer(void* self)
{
    serve(viewOf(self));
}

const IEventHandlerVtbl kEventHandlerVtbl = {
    queryHandler,
    addHandlerReference,
    releaseHandler,
    onFDIsSet,
};
const ITimerHandlerVtbl kTimerHandlerVtbl = {
    queryHandler,
    addHandlerReference,
    releaseHandler,
    onTimer,
};

}  // namespace

const char* const kVst3PlatformType = kPlatformTypeX11EmbedWindowId;

void prepareViewPlatform(Vst3View& view)
{
    view.eventHandler = { &kEventHandlerVtbl, &view };
    view.timerHandler = { &kTimerHandlerVtbl, &view };
}

bool openViewEditor(Vst3View& view, void* parent)
{
    if (view.frame == nullptr) return false;
    IRunLoop* runLoop = nullptr;
    if (view.frame->vtbl->queryInterface(view.frame, kIRunLoopIid, reinterpret_cast<void**>(&runLoop)) != kResultOk ||
        runLoop == nullptr)
        return false;
    PluginInstance& instance = view.plugin->instance();
    if (!openEditorServedByHost(instance, parent)) {
        runLoop->vtbl->release(runLoop);
        return false;
    }
    view.editor = instance.editor;
    view.runLoop = runLoop;
    auto* eventHandler = reinterpret_cast<IEventHandler*>(&view.eventHandler);
    auto* timerHandler = reinterpret_cast<ITimerHandler*>(&view.timerHandler);
    if (runLoop->vtbl->registerEventHandler(runLoop, eventHandler, editorEventDescriptor(instance)) != kResultOk ||
        runLoop->vtbl->registerTimer(runLoop, timerHandler, kServePeriodMs) != kResultOk) {
        closeViewEditor(view);
        return false;
    }
    return true;
}

void closeViewEditor(Vst3View& view)
{
    if (IRunLoop* runLoop = view.runLoop) {
        runLoop->vtbl->unregisterEventHandler(runLoop, reinterpret_cast<IEventHandler*>(&view.eventHandler));
        runLoop->vtbl->unregisterTimer(runLoop, reinterpret_cast<ITimerHandler*>(&view.timerHandler));
        runLoop->vtbl->release(runLoop);
        view.runLoop = nullptr;
    }
    PluginInstance& instance = view.plugin->instance();
    if (view.editor != nullptr && instance.editor == view.editor) instance.closeEditor();
    view.editor = nullptr;
}
