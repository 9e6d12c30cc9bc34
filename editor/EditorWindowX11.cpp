// The editor on Linux: a child window inside the host's X11 window, on an X
// connection of the editor's own, served by a thread of its own that reads
// the pointer, repaints what changed and repaints everything every 100 ms, so
// the panel never freezes in a host that seldom calls effEditIdle. The paint
// is put together off screen and reaches the window in one copy.
//
// Only that thread touches the connection while the editor is open; the
// host's thread opens it before the thread starts and closes it after the
// thread has ended. An editor served by the host (EditorServedByHost.h) has
// no thread: the host's calls to serveEditor do the same work instead.

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "editor/EditorServedByHost.h"
#include "editor/EditorWindow.h"
#include "editor/PointerRules.h"
#include "editor/ScaleMenu.h"
#include "plugin/PluginInstance.h"

using Clock = std::chrono::steady_clock;

namespace {

// Where the desktop names no double-click time.
constexpr unsigned long kDefaultDoubleClickMs = 400;
constexpr unsigned long kLongestDoubleClickMs = 5000;
// The second click of a double click lands within this many pixels of the
// first, each way.
constexpr int kDoubleClickSlopPixels = 4;
// X window ids are 29-bit numbers; anything wider is no window.
constexpr uintptr_t kLargestWindowId = 0x1FFFFFFFu;

constexpr unsigned int kLeftButton = Button1;
constexpr unsigned int kRightButton = Button3;
constexpr unsigned int kWheelUpButton = Button4;
constexpr unsigned int kWheelDownButton = Button5;

constexpr long kEventMask =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask | LeaveWindowMask | StructureNotifyMask;

}  // namespace

struct NativeWindow {
    Display* display = nullptr;
    Window window = 0;                    // 0 before creation and once destroyed
    cairo_surface_t* surface = nullptr;   // draws on window
    std::atomic<uint32_t> errorCount{ 0 };  // X errors on this connection so far
    unsigned long doubleClickMs = kDefaultDoubleClickMs;

    std::thread thread;
    std::atomic<bool> stopping{ false };
    std::atomic<bool> scaleChanged{ false };  // a scale source changed on another thread
    int wakeRead = -1;  // a pipe whose write end wakes the thread for its end
    int wakeWrite = -1;

    // The state of whichever thread serves the window: the editor's own, or
    // the host's through serveEditor.
    Clock::time_point nextTimer{};
    bool repaintPending = true;
    bool pairOpen = false;  // the last left press may be the first of a double click
    Time lastPressTime = 0;
    int lastPressX = 0;
    int lastPressY = 0;
    // The zoom menu, while it is open.
    Window menu = 0;
    cairo_surface_t* menuSurface = nullptr;
    int32_t menuHover = -1;
};

namespace {

// X reports a failed request to one handler for the whole process. Ours is
// installed while any editor is open: it counts the errors on our own
// connections, a window the host destroyed for instance, instead of letting
// the default handler end the host, and hands every other connection's
// errors to the handler that was there before.
std::mutex gErrorHandlerMutex;
std::vector<NativeWindow*> gOpenConnections;
XErrorHandler gPreviousErrorHandler = nullptr;

int countOurErrors(Display* display, XErrorEvent* event)
{
    XErrorHandler previous = nullptr;
    {
        const std::lock_guard<std::mutex> lock(gErrorHandlerMutex);
        for (NativeWindow* native : gOpenConnections) {
            if (native->display == display) {
                native->errorCount.fetch_add(1);
                return 0;
            }
        }
        previous = gPreviousErrorHandler;
    }
    return previous != nullptr ? previous(display, event) : 0;
}

void watchErrors(NativeWindow& native)
{
    const std::lock_guard<std::mutex> lock(gErrorHandlerMutex);
    if (gOpenConnections.empty()) gPreviousErrorHandler = XSetErrorHandler(countOurErrors);
    gOpenConnections.push_back(&native);
}

// After the connection has closed: its last errors arrive while it closes.
void stopWatchingErrors(NativeWindow& native)
{
    const std::lock_guard<std::mutex> lock(gErrorHandlerMutex);
    const auto found = std::find(gOpenConnections.begin(), gOpenConnections.end(), &native);
    if (found != gOpenConnections.end()) gOpenConnections.erase(found);
    if (!gOpenConnections.empty()) return;
    // The host's handler goes back in, unless someone has put another in
    // since ours, which stays then. Ours must never outlive this library.
    const XErrorHandler current = XSetErrorHandler(gPreviousErrorHandler);
    if (current != countOurErrors) XSetErrorHandler(current);
    gPreviousErrorHandler = nullptr;
}

// The desktop's double-click time, as X resources name it, or the default.
unsigned long doubleClickTime(Display* display)
{
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr) return kDefaultDoubleClickMs;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr) return kDefaultDoubleClickMs;
    unsigned long ms = kDefaultDoubleClickMs;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(database, "tamarok84.multiClickTime", "Tamarok84.MultiClickTime", &type, &value) &&
        value.addr != nullptr) {
        const long parsed = std::strtol(value.addr, nullptr, 10);
        if (parsed > 0 && static_cast<unsigned long>(parsed) <= kLongestDoubleClickMs) ms = static_cast<unsigned long>(parsed);
    }
    XrmDestroyDatabase(database);
    return ms;
}

// The display's scale, from the DPI the desktop gives its fonts (Xft.dpi);
// 100% where it names none.
double displayScaleOf(Display* display)
{
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr) return 1.0;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    if (database == nullptr) return 1.0;
    double scale = 1.0;
    char* type = nullptr;
    XrmValue value{};
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        const double dpi = std::strtod(value.addr, nullptr);
        if (std::isfinite(dpi) && dpi > 0.0) scale = scaleFromDpi(dpi);
    }
    XrmDestroyDatabase(database);
    return scale;
}

void paintScaleMenu(EditorWindow& editor)
{
    NativeWindow& native = *editor.native;
    if (native.menuSurface == nullptr) return;
    const double scale = editor.scale;
    // Put together off screen, as the panel is, and copied in one go; text
    // drawn straight onto the window would leave glyphs of ours in the X
    // server's caches for as long as the process lives.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, cairo_xlib_surface_get_width(native.menuSurface),
                                                        cairo_xlib_surface_get_height(native.menuSurface));
    cairo_t* cr = cairo_create(image);
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
    cairo_paint(cr);
    const double height = scaleMenuHeight(1.0);
    cairo_set_source_rgb(cr, 0.45, 0.45, 0.45);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, 0.5, 0.5, kScaleMenuWidth - 1.0, height - 1.0);
    cairo_stroke(cr);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13.0);
    const int32_t ticked = tickedScaleMenuItem(editor.owner->scaleSources.user);
    for (int32_t item = 0; item < kScaleMenuItemCount; ++item) {
        const double top = scaleMenuItemTop(item, 1.0);
        if (item == kFollowDisplayItem) {
            cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
            cairo_rectangle(cr, 6.0, top - kScaleMenuSeparator / 2.0 - 0.5, kScaleMenuWidth - 12.0, 1.0);
            cairo_fill(cr);
        }
        if (item == native.menuHover) {
            cairo_set_source_rgb(cr, 0.22, 0.46, 0.84);
            cairo_rectangle(cr, 2.0, top, kScaleMenuWidth - 4.0, kScaleMenuItemHeight);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        } else {
            cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        }
        if (item == ticked) {
            cairo_move_to(cr, 10.0, top + 15.5);
            cairo_show_text(cr, "\u2022");
        }
        cairo_move_to(cr, 26.0, top + 15.5);
        cairo_show_text(cr, kScaleMenuItems[item].label);
    }
    cairo_destroy(cr);
    cairo_t* window = cairo_create(native.menuSurface);
    cairo_set_source_surface(window, image, 0.0, 0.0);
    cairo_set_operator(window, CAIRO_OPERATOR_SOURCE);
    cairo_paint(window);
    cairo_destroy(window);
    cairo_surface_destroy(image);
    cairo_surface_flush(native.menuSurface);
    XFlush(native.display);
}

void closeScaleMenu(NativeWindow& native)
{
    if (native.menu == 0) return;
    XUngrabPointer(native.display, CurrentTime);
    if (native.menuSurface != nullptr) cairo_surface_destroy(native.menuSurface);
    native.menuSurface = nullptr;
    XDestroyWindow(native.display, native.menu);
    native.menu = 0;
    XFlush(native.display);
}

// The menu opens where the right button went down, on the screen, and
// takes the pointer: a press anywhere else closes it.
void openScaleMenu(EditorWindow& editor, const XButtonEvent& press)
{
    NativeWindow& native = *editor.native;
    closeScaleMenu(native);
    const double scale = editor.scale;
    const int width = static_cast<int>(std::lround(kScaleMenuWidth * scale));
    const int height = scaleMenuHeight(scale);
    XWindowAttributes root{};
    XGetWindowAttributes(native.display, press.root, &root);
    const int x = std::max(0, std::min(press.x_root, root.width - width));
    const int y = std::max(0, std::min(press.y_root, root.height - height));

    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = None;
    attributes.event_mask = ExposureMask | ButtonPressMask | PointerMotionMask;
    native.menu = XCreateWindow(native.display, press.root, x, y, width, height, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWOverrideRedirect | CWBackPixmap | CWEventMask, &attributes);
    native.menuSurface = cairo_xlib_surface_create(native.display, native.menu, root.visual, width, height);
    native.menuHover = -1;
    XMapRaised(native.display, native.menu);
    XGrabPointer(native.display, native.menu, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                 GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    XFlush(native.display);
}

void handleMenuEvent(EditorWindow& editor, const XEvent& event)
{
    NativeWindow& native = *editor.native;
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0) paintScaleMenu(editor);
        return;
    case MotionNotify: {
        const int32_t hover = scaleMenuItemAt(event.xmotion.x, event.xmotion.y, editor.scale);
        if (hover != native.menuHover) {
            native.menuHover = hover;
            paintScaleMenu(editor);
        }
        return;
    }
    case ButtonPress: {
        // The grab brings every press here, in the menu's own pixels.
        const int32_t item = scaleMenuItemAt(event.xbutton.x, event.xbutton.y, editor.scale);
        closeScaleMenu(native);
        if (item >= 0) editor.chooseScale(kScaleMenuItems[item].scale);
        return;
    }
    default: return;
    }
}

void paintWindow(EditorWindow& editor)
{
    NativeWindow& native = *editor.native;
    cairo_t* cr = cairo_create(native.surface);
    editor.paintPanel(CanvasTarget{ cr });
    cairo_destroy(cr);
    cairo_surface_flush(native.surface);
    XFlush(native.display);
}

// A left press is a double click when it follows the last one soon enough
// and close enough; a third press starts anew.
bool isSecondClick(NativeWindow& native, const XButtonEvent& press)
{
    const bool second = native.pairOpen && press.time - native.lastPressTime <= native.doubleClickMs &&
                        std::abs(press.x - native.lastPressX) <= kDoubleClickSlopPixels &&
                        std::abs(press.y - native.lastPressY) <= kDoubleClickSlopPixels;
    native.pairOpen = !second;
    native.lastPressTime = press.time;
    native.lastPressX = press.x;
    native.lastPressY = press.y;
    return second;
}

void handleEvent(EditorWindow& editor, const XEvent& event)
{
    NativeWindow& native = *editor.native;
    if (native.menu != 0 && event.xany.window == native.menu) {
        handleMenuEvent(editor, event);
        return;
    }
    switch (event.type) {
    case Expose:
        if (event.xexpose.count == 0) native.repaintPending = true;
        return;
    case ButtonPress: {
        const XButtonEvent& press = event.xbutton;
        if (press.button == kLeftButton) {
            if (isSecondClick(native, press)) {
                editor.doubleClick(press.x, press.y);
            } else {
                editor.press(press.x, press.y);
            }
        } else if (press.button == kRightButton) {
            openScaleMenu(editor, press);
        } else if (press.button == kWheelUpButton || press.button == kWheelDownButton) {
            // One notch per press; the horizontal wheel (buttons 6 and 7) turns nothing.
            const auto delta = static_cast<int32_t>(kWheelDeltaPerNotch);
            editor.wheel(press.x, press.y, press.button == kWheelUpButton ? delta : -delta);
        }
        return;
    }
    case ButtonRelease:
        if (event.xbutton.button == kLeftButton) editor.endDrag();
        return;
    case MotionNotify: editor.dragStep(event.xmotion.y, (event.xmotion.state & ShiftMask) != 0); return;
    case LeaveNotify:
        // The pointer is taken from us mid-drag, by another client's grab or
        // because our window stopped being viewable: the release will never
        // come. (After a release outside the window the gesture has already
        // ended, and this finds nothing to end.)
        if (event.xcrossing.mode == NotifyGrab || event.xcrossing.mode == NotifyUngrab) editor.captureLost();
        return;
    case DestroyNotify:
        // The host destroyed its window, and ours with it, before closing the
        // editor. End an open gesture now, while the host still hears it, and
        // draw no more.
        if (event.xdestroywindow.window != native.window) return;
        editor.endDrag();
        native.window = 0;
        return;
    default: return;
    }
}

// Reads every event that has arrived and repaints what is due: the whole
// panel at every tick of the timer, and whatever an event asked for.
void serveOnce(EditorWindow& editor)
{
    NativeWindow& native = *editor.native;
    if (native.scaleChanged.exchange(false)) editor.followScale();
    while (XPending(native.display) > 0) {
        XEvent event;
        XNextEvent(native.display, &event);
        handleEvent(editor, event);
    }
    if (Clock::now() >= native.nextTimer) {
        // During a drag every step repaints by itself.
        if (editor.dragIndex < 0) native.repaintPending = true;
        native.nextTimer = Clock::now() + std::chrono::milliseconds(kRepaintPeriodMs);
    }
    if (native.repaintPending && native.window != 0) {
        native.repaintPending = false;
        paintWindow(editor);
    }
}

void runEditorThread(EditorWindow* editor)
{
    NativeWindow& native = *editor->native;
    while (!native.stopping.load()) {
        serveOnce(*editor);
        // The host closed the editor from inside one of its calls: the
        // window goes now, and the rest with the host's next closeEditor.
        if (editor->closeRequested) {
            if (native.window != 0) XDestroyWindow(native.display, native.window);
            native.window = 0;
            XFlush(native.display);
            return;
        }
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(native.nextTimer - Clock::now());
        pollfd waiting[2] = { { ConnectionNumber(native.display), POLLIN, 0 }, { native.wakeRead, POLLIN, 0 } };
        poll(waiting, 2, static_cast<int>(std::clamp<int64_t>(wait.count(), 0, kRepaintPeriodMs)));
        if ((waiting[1].revents & POLLIN) != 0) {
            char drained[16];
            while (read(native.wakeRead, drained, sizeof drained) > 0) {
            }
        }
    }
}

// Everything the editor made, in reverse order; safe on a half-made one.
void destroyNative(NativeWindow* native)
{
    if (native->surface != nullptr) cairo_surface_destroy(native->surface);
    native->surface = nullptr;
    if (native->display != nullptr) {
        closeScaleMenu(*native);
        if (native->window != 0) XDestroyWindow(native->display, native->window);
        native->window = 0;
        XCloseDisplay(native->display);
        stopWatchingErrors(*native);
        native->display = nullptr;
    }
    for (int fd : { native->wakeRead, native->wakeWrite }) {
        if (fd >= 0) close(fd);
    }
    delete native;
}

// Connects, checks the host's window and makes ours in it; false when any of
// it fails, an X error included.
bool createWindow(NativeWindow& native, Window parent, EditorSize size)
{
    native.display = XOpenDisplay(nullptr);
    if (native.display == nullptr) return false;
    watchErrors(native);

    XWindowAttributes parentAttributes{};
    if (XGetWindowAttributes(native.display, parent, &parentAttributes) == 0) return false;

    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;  // the paint covers every pixel; a background would only flicker
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = kEventMask;
    native.window = XCreateWindow(native.display, parent, 0, 0, size.width, size.height, 0, CopyFromParent,
                                  InputOutput, CopyFromParent, CWBackPixmap | CWBitGravity | CWEventMask, &attributes);
    XMapWindow(native.display, native.window);
    XSync(native.display, False);
    if (native.errorCount.load() != 0) return false;

    native.surface =
        cairo_xlib_surface_create(native.display, native.window, parentAttributes.visual, size.width, size.height);
    native.doubleClickMs = doubleClickTime(native.display);

    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    native.wakeRead = wake[0];
    native.wakeWrite = wake[1];
    return cairo_surface_status(native.surface) == CAIRO_STATUS_SUCCESS;
}

void stopThread(NativeWindow& native)
{
    if (!native.thread.joinable()) return;
    native.stopping.store(true);
    const char wake = 1;
    [[maybe_unused]] const ssize_t written = write(native.wakeWrite, &wake, 1);
    native.thread.join();
}

}  // namespace

namespace {

// Everything the editor holds, its thread first.
void destroyEditor(EditorWindow* open)
{
    stopThread(*open->native);
    // A gesture still open ends here, as the host closes the editor.
    open->endDrag();
    open->painter.disposeTexture();
    open->painter.releasePixels();
    destroyNative(open->native);
    delete open;
}

// Whether the editor's own handler is on this thread's stack now: it runs
// on the editor's thread, or in the host's call to serveEditor.
bool insideEditorHandler(const EditorWindow& open)
{
    const std::thread& thread = open.native->thread;
    return thread.joinable() ? thread.get_id() == std::this_thread::get_id() : open.hostCallDepth > 0;
}

}  // namespace

void EditorWindow::repaintLater()
{
    native->repaintPending = true;
}

void EditorWindow::resizeWindow(EditorSize size)
{
    if (native->window == 0) return;
    XResizeWindow(native->display, native->window, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
    cairo_xlib_surface_set_size(native->surface, size.width, size.height);
}

void followEditorScale(PluginInstance& instance)
{
    EditorWindow* editor = instance.editor;
    if (editor == nullptr) return;
    // The window belongs to whichever thread serves it; that thread follows.
    editor->native->scaleChanged.store(true);
    if (editor->native->wakeWrite >= 0) {
        const char wake = 1;
        [[maybe_unused]] const ssize_t written = write(editor->native->wakeWrite, &wake, 1);
    }
}

double displayScaleBeforeOpen()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1.0;
    const double scale = displayScaleOf(display);
    XCloseDisplay(display);
    return scale;
}

// X gives the window every move and the release of a button pressed in it
// until the release, wherever the pointer goes: the capture is implicit.
void EditorWindow::capturePointer() {}
void EditorWindow::releasePointer() {}

namespace {

// The editor's window in the host's, served by a thread of its own or by the
// host's calls to serveEditor.
bool openEditorWindow(PluginInstance& instance, void* parentWindow, bool ownThread)
{
    const auto parent = reinterpret_cast<uintptr_t>(parentWindow);
    if (parent == 0 || parent > kLargestWindowId) return false;
    instance.closeEditor();

    auto* editor = new (std::nothrow) EditorWindow{};
    auto* native = new (std::nothrow) NativeWindow{};
    if (!editor || !native) {
        delete editor;
        delete native;
        return false;
    }
    editor->owner = &instance;
    editor->native = native;
    // At the size the host was last told; then at the display's scale, if
    // the host agrees to the size that makes.
    editor->scale = effectiveScale(instance.scaleSources);
    editor->painter.setScale(editor->scale);
    if (!createWindow(*native, static_cast<Window>(parent), editorSizeAt(editor->scale))) {
        destroyNative(native);
        delete editor;
        return false;
    }
    instance.scaleSources.display = displayScaleOf(native->display);
    editor->followScale();
    native->nextTimer = Clock::now() + std::chrono::milliseconds(kRepaintPeriodMs);
    if (ownThread) {
        try {
            native->thread = std::thread(runEditorThread, editor);
        } catch (const std::system_error&) {
            destroyNative(native);
            delete editor;
            return false;
        }
    }
    instance.editor = editor;
    return true;
}

}  // namespace

bool openEditor(PluginInstance& instance, void* parentWindow)
{
    return openEditorWindow(instance, parentWindow, true);
}

bool openEditorServedByHost(PluginInstance& instance, void* parentWindow)
{
    return openEditorWindow(instance, parentWindow, false);
}

bool serveEditor(PluginInstance& instance)
{
    EditorWindow* editor = instance.editor;
    if (editor == nullptr || editor->native->thread.joinable()) return false;
    serveOnce(*editor);
    if (instance.closingEditor == editor) {
        // Closed by the host from inside this very call.
        instance.closingEditor = nullptr;
        destroyEditor(editor);
        return false;
    }
    return editor->native->window != 0;
}

uintptr_t editorWindowId(const PluginInstance& instance)
{
    return instance.editor != nullptr ? static_cast<uintptr_t>(instance.editor->native->window) : 0;
}

int editorEventDescriptor(const PluginInstance& instance)
{
    return instance.editor != nullptr ? ConnectionNumber(instance.editor->native->display) : -1;
}

void PluginInstance::closeEditor()
{
    if (EditorWindow* closing = closingEditor) {
        closingEditor = nullptr;
        destroyEditor(closing);
    }
    EditorWindow* open = editor;
    if (!open) return;
    editor = nullptr;
    // A host answering the editor's call by closing it: the handler still
    // uses the editor, and its thread cannot wait for itself.
    if (insideEditorHandler(*open)) {
        open->closeRequested = true;
        closingEditor = open;
        return;
    }
    destroyEditor(open);
}
