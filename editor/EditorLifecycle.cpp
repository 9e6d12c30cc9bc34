// Making and destroying the editor for the dispatcher's editor requests.
// Teardown runs strictly in reverse of what depends on what: the window goes
// before the class and the painter, every GDI+ object before GDI+ itself.

#include <windows.h>

#include <gdiplus.h>

#include <new>

#include "editor/EditorWindow.h"
#include "plugin/ModuleHandle.h"
#include "plugin/PluginInstance.h"

bool openEditor(PluginInstance& instance, void* parentWindow)
{
    if (!parentWindow) return false;
    instance.closeEditor();

    auto* editor = new (std::nothrow) EditorWindow{};
    if (!editor) {
        instance.editor = nullptr;
        return false;
    }
    editor->owner = &instance;
    // Each editor starts GDI+ for itself, so editors of several instances
    // come and go independently. A failed start leaves the token 0 and the
    // painter draws nothing.
    Gdiplus::GdiplusStartupInput startupInput;
    Gdiplus::GdiplusStartup(&editor->painter.gdiplusToken, &startupInput, nullptr);
    instance.editor = editor;

    if (editor->open(static_cast<HWND>(parentWindow))) return true;
    instance.closeEditor();
    return false;
}

void PluginInstance::closeEditor()
{
    EditorWindow* open = editor;
    if (!open) return;

    if (open->window) {
        KillTimer(open->window, kRepaintTimerId);
        open->endDrag();
        DestroyWindow(open->window);
        open->window = nullptr;
    }
    // Fails, harmlessly, while another instance's editor window still uses the class.
    UnregisterClassW(kEditorClassName, static_cast<HINSTANCE>(moduleHandle()));

    open->painter.disposeTexture();
    if (open->painter.gdiplusToken != 0) Gdiplus::GdiplusShutdown(open->painter.gdiplusToken);
    open->painter.releasePixels();

    delete open;
    editor = nullptr;
}
