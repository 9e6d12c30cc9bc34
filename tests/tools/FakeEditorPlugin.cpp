// A stand-in plug-in with the simplest editor there is, for the X11 side of
// the editor command. It draws only when the host calls effEditIdle, paints
// its whole window in one colour that records where the last left press
// landed (x in the upper twelve bits, y in the lower twelve), and opens with
// a request the X server refuses, which must not end the host.

#include <X11/Xlib.h>

#include <cstdint>

#include "plugin/VstAbi.h"

namespace {

constexpr int16_t kEditorWidth = 900;
constexpr int16_t kEditorHeight = 560;
constexpr unsigned long kUnpressedColour = 0xFFFFFF;
constexpr Window kNoSuchWindow = 0x1FFFFFFF;

struct FakeEditor {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    unsigned long colour = kUnpressedColour;
    bool paintPending = true;
};

// The tests make one instance at a time.
FakeEditor editor;
ERect editorRect{ 0, 0, kEditorHeight, kEditorWidth };
AEffect effect{};

bool openEditor(void* parent)
{
    editor = FakeEditor{};
    editor.display = XOpenDisplay(nullptr);
    if (!editor.display) return false;
    XMapWindow(editor.display, kNoSuchWindow);  // BadWindow
    editor.window = XCreateSimpleWindow(editor.display, static_cast<Window>(reinterpret_cast<uintptr_t>(parent)), 0,
                                        0, kEditorWidth, kEditorHeight, 0, 0, kUnpressedColour);
    XSelectInput(editor.display, editor.window, ExposureMask | ButtonPressMask);
    editor.gc = XCreateGC(editor.display, editor.window, 0, nullptr);
    XMapWindow(editor.display, editor.window);
    XSync(editor.display, False);
    return true;
}

void idleEditor()
{
    if (!editor.display) return;
    while (XPending(editor.display) > 0) {
        XEvent event;
        XNextEvent(editor.display, &event);
        if (event.type == Expose) editor.paintPending = true;
        if (event.type == ButtonPress && event.xbutton.button == Button1) {
            editor.colour = (static_cast<unsigned long>(event.xbutton.x) & 0xFFF) << 12 |
                            (static_cast<unsigned long>(event.xbutton.y) & 0xFFF);
            editor.paintPending = true;
        }
    }
    if (!editor.paintPending) return;
    editor.paintPending = false;
    XSetForeground(editor.display, editor.gc, editor.colour);
    XFillRectangle(editor.display, editor.window, editor.gc, 0, 0, kEditorWidth, kEditorHeight);
    XFlush(editor.display);
}

void closeEditor()
{
    if (!editor.display) return;
    XFreeGC(editor.display, editor.gc);
    XDestroyWindow(editor.display, editor.window);
    XCloseDisplay(editor.display);
    editor = FakeEditor{};
}

intptr_t VSTCALLBACK dispatch(AEffect*, int32_t opcode, int32_t, intptr_t, void* ptr, float)
{
    switch (opcode) {
    case effEditGetRect: *static_cast<ERect**>(ptr) = &editorRect; return 1;
    case effEditOpen: return openEditor(ptr) ? 1 : 0;
    case effEditIdle: idleEditor(); return 0;
    case effEditClose: closeEditor(); return 0;
    default: return 0;
    }
}

float VSTCALLBACK getParameter(AEffect*, int32_t)
{
    return 0.0f;
}

void VSTCALLBACK setParameter(AEffect*, int32_t, float) {}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback)
{
    effect = AEffect{};
    effect.magic = kEffectMagic;
    effect.dispatcher = dispatch;
    effect.getParameter = getParameter;
    effect.setParameter = setParameter;
    effect.flags = effFlagsHasEditor;
    return &effect;
}
