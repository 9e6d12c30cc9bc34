// IPlugView and IPlugViewContentScaleSupport, the same on every platform.

#include "vst3/Vst3View.h"

#include <cstring>
#include <iterator>
#include <new>

namespace {

void destroyView(Vst3View* view)
{
    if (view->plugin->attachedView == view) {
        closeViewEditor(*view);
        view->plugin->attachedView = nullptr;
    }
    releasePlugin(*view->plugin);
    delete view;
}

tresult VST3CALL queryInterface(void* self, const Vst3Uid& iid, void** obj)
{
    Vst3View& view = viewOf(self);
    const InterfaceEntry entries[] = {
        { &kFUnknownIid, &view.view },
        { &kIPlugViewIid, &view.view },
        { &kIPlugViewContentScaleSupportIid, &view.contentScale },
    };
    return answerQuery(entries, std::size(entries), iid, obj, view.references);
}

uint32_t VST3CALL addRef(void* self)
{
    return viewOf(self).references.fetch_add(1) + 1;
}

uint32_t VST3CALL release(void* self)
{
    Vst3View& view = viewOf(self);
    const uint32_t left = view.references.fetch_sub(1) - 1;
    if (left == 0) destroyView(&view);
    return left;
}

tresult VST3CALL isPlatformTypeSupported(void*, const char* type)
{
    return type != nullptr && std::strcmp(type, kVst3PlatformType) == 0 ? kResultTrue : kResultFalse;
}

tresult VST3CALL attached(void* self, void* parent, const char* type)
{
    Vst3View& view = viewOf(self);
    if (parent == nullptr || isPlatformTypeSupported(self, type) != kResultTrue) return kInvalidArgument;
    Vst3Plugin& plugin = *view.plugin;
    // One editor per instance: a second view takes it over from the first.
    if (plugin.attachedView != nullptr) closeViewEditor(*plugin.attachedView);
    plugin.attachedView = &view;
    if (!openViewEditor(view, parent)) {
        plugin.attachedView = nullptr;
        return kResultFalse;
    }
    return kResultOk;
}

tresult VST3CALL removed(void* self)
{
    Vst3View& view = viewOf(self);
    if (view.plugin->attachedView != &view) return kResultFalse;
    closeViewEditor(view);
    view.plugin->attachedView = nullptr;
    return kResultOk;
}

tresult VST3CALL onWheel(void*, float)
{
    return kResultFalse;
}

tresult VST3CALL onKey(void*, char16, int16_t, int16_t)
{
    return kResultFalse;
}

// The size the editor has, or would open at now.
tresult VST3CALL getSize(void* self, ViewRect* size)
{
    if (size == nullptr) return kInvalidArgument;
    ERect* rect = nullptr;
    if (viewOf(self).plugin->dispatch(effEditGetRect, 0, 0, &rect) == 0 || rect == nullptr) return kResultFalse;
    *size = ViewRect{ 0, 0, rect->right - rect->left, rect->bottom - rect->top };
    return kResultOk;
}

// The editor sets its own size, through resizeView; a host's own size is
// taken as it comes.
tresult VST3CALL onSize(void*, ViewRect* newSize)
{
    return newSize != nullptr ? kResultOk : kInvalidArgument;
}

tresult VST3CALL onFocus(void*, TBool)
{
    return kResultOk;
}

tresult VST3CALL setFrame(void* self, IPlugFrame* frame)
{
    viewOf(self).frame = frame;
    return kResultOk;
}

tresult VST3CALL canResize(void*)
{
    return kResultFalse;
}

tresult VST3CALL checkSizeConstraint(void* self, ViewRect* rect)
{
    return getSize(self, rect);
}

const IPlugViewVtbl kPlugViewVtbl = {
    queryInterface,
    addRef,
    release,
    isPlatformTypeSupported,
    attached,
    removed,
    onWheel,
    onKey,
    onKey,
    getSize,
    onSize,
    onFocus,
    setFrame,
    canResize,
    checkSizeConstraint,
};

// The host's content scale, under the VST2 plug-in's own rules: it stands
// over the display's scale and under the user's choice.
tresult VST3CALL setContentScaleFactor(void* self, float factor)
{
    constexpr int32_t kContentScaleIndex = fourCharCode('P', 'r', 'e', 'S');
    constexpr intptr_t kContentScaleValue = fourCharCode('A', 'e', 'C', 's');
    const intptr_t accepted =
        viewOf(self).plugin->dispatch(effVendorSpecific, kContentScaleIndex, kContentScaleValue, nullptr, factor);
    return accepted != 0 ? kResultOk : kResultFalse;
}

const IPlugViewContentScaleSupportVtbl kContentScaleVtbl = {
    queryInterface,
    addRef,
    release,
    setContentScaleFactor,
};

}  // namespace

IPlugView* createVst3View(Vst3Plugin& plugin)
{
    auto* view = new (std::nothrow) Vst3View;
    if (view == nullptr) return nullptr;
    addPluginReference(plugin);
    view->plugin = &plugin;
    view->view = { &kPlugViewVtbl, view };
    view->contentScale = { &kContentScaleVtbl, view };
    prepareViewPlatform(*view);
    return reinterpret_cast<IPlugView*>(&view->view);
}

bool resizeAttachedView(Vst3Plugin& plugin, int32_t width, int32_t height)
{
    Vst3View* view = plugin.attachedView;
    if (view == nullptr || view->frame == nullptr || width <= 0 || height <= 0) return false;
    ViewRect size{ 0, 0, width, height };
    return view->frame->vtbl->resizeView(view->frame, reinterpret_cast<IPlugView*>(&view->view), &size) == kResultOk;
}
