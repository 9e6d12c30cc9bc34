// The editor on Linux, as Linux hosts show it: effEditOpen receives the X11
// id of our top-level window, the editor makes its own child window in it,
// and this thread, the host's UI thread, keeps calling effEditIdle.

#include "tools/EditorSession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Linux hosts call effEditIdle about this often; so do we, all the time the
// editor is open.
constexpr auto kIdlePeriod = std::chrono::milliseconds(20);
// The editor may make its window over a display connection of its own, or
// map it only on its first idle call: its window gets this long to appear.
constexpr auto kEditorWindowGrace = std::chrono::milliseconds(1000);
// An editor may paint on a thread of its own, and a paint may take long (a
// new appearance's textures, a slow machine); the picture waits for it this
// long at most. One paint's drawing comes in a burst: it is over once the
// window has kept still for the gap.
constexpr auto kPaintTimeout = std::chrono::seconds(5);
constexpr auto kPaintGap = std::chrono::milliseconds(30);
constexpr auto kLongestPaint = std::chrono::seconds(1);
// Without the DAMAGE extension to tell when the editor has drawn, the
// picture waits this long after asking for a repaint.
constexpr auto kRepaintWithoutDamage = std::chrono::milliseconds(200);

// Xlib's default handler ends the process on any protocol error, whichever
// request made it; a plug-in's failed request must not take the host down.
// The count tells whether one of our own requests failed; a plug-in's
// thread may add to it too.
std::atomic<int> xErrorCount{ 0 };

int countXError(Display*, XErrorEvent*)
{
    xErrorCount.fetch_add(1);
    return 0;
}

// Our top-level window, override-redirect so that no window manager moves,
// decorates or resizes it, and beneath every other window, so that it takes
// no one's clicks and covers no one's picture. Backing store, which X servers
// with the Composite extension offer, keeps its pixels readable all the same.
struct HostWindow {
    Display* display = nullptr;
    Window window = 0;
    XErrorHandler previousHandler = nullptr;

    HostWindow() = default;
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ~HostWindow()
    {
        if (display) {
            if (window) XDestroyWindow(display, window);
            XSync(display, False);
            XCloseDisplay(display);
        }
        if (previousHandler) XSetErrorHandler(previousHandler);
    }

    bool open(int width, int height, std::string& error)
    {
        // Before any other Xlib call: the plug-in may use Xlib from threads of its own.
        XInitThreads();
        previousHandler = XSetErrorHandler(countXError);
        display = XOpenDisplay(nullptr);
        if (!display) {
            const std::string name = XDisplayName(nullptr);
            error = name.empty() ? "cannot open an X display (DISPLAY is not set)"
                                 : "cannot open the X display '" + name + "'";
            return false;
        }
        const int errorsBefore = xErrorCount.load();
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
        attributes.backing_store = WhenMapped;
        window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel | CWBackingStore, &attributes);
        XStoreName(display, window, "tamarok-host editor");
        XLowerWindow(display, window);
        XMapWindow(display, window);
        XSync(display, False);
        if (!window || xErrorCount.load() != errorsBefore) {
            error = "cannot make a window for the editor";
            return false;
        }
        return true;
    }
};

// One effEditIdle, then the rest of its period.
void idleOnce(const PluginHost& host, Clock::time_point until)
{
    host.dispatch(effEditIdle);
    std::this_thread::sleep_until(std::min(Clock::now() + kIdlePeriod, until));
}

// At least one effEditIdle, however short the time.
void idleFor(const PluginHost& host, Clock::duration time)
{
    const Clock::time_point end = Clock::now() + time;
    do idleOnce(host, end);
    while (Clock::now() < end);
}

// The editor's drawing on its window as the server reports it (the DAMAGE
// extension), whichever connection or thread draws.
struct PaintWatch {
    Display* display = nullptr;
    int eventBase = 0;
    Damage damage = 0;

    PaintWatch(Display* connection, Window editor) : display(connection)
    {
        int errorBase = 0, major = 1, minor = 1;
        if (XDamageQueryExtension(display, &eventBase, &errorBase) && XDamageQueryVersion(display, &major, &minor))
            damage = XDamageCreate(display, editor, XDamageReportRawRectangles);
    }
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;
    ~PaintWatch()
    {
        if (damage) XDamageDestroy(display, damage);
    }

    // Reads what the server has sent us; true when the editor drew meanwhile.
    bool drewSinceLastLook()
    {
        bool drew = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            drew = drew || event.type == eventBase + XDamageNotify;
        }
        return drew;
    }

    // Idles the editor until it draws, or `limit` passes; true when it drew.
    bool idleUntilDrawn(const PluginHost& host, Clock::time_point limit)
    {
        while (Clock::now() < limit) {
            host.dispatch(effEditIdle);
            const Clock::time_point next = std::min(Clock::now() + kIdlePeriod, limit);
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
            pollfd connection{ ConnectionNumber(display), POLLIN, 0 };
            poll(&connection, 1, static_cast<int>(std::max<int64_t>(ms, 0)));
            if (drewSinceLastLook()) return true;
        }
        return false;
    }

    // Asks the editor to repaint the whole window, then waits for the paint
    // that follows, to its end.
    void repaint(const PluginHost& host, Window editor, int width, int height)
    {
        drewSinceLastLook();
        XEvent event{};
        event.xexpose.type = Expose;
        event.xexpose.display = display;
        event.xexpose.window = editor;
        event.xexpose.width = width;
        event.xexpose.height = height;
        XSendEvent(display, editor, False, ExposureMask, &event);
        XSync(display, False);
        if (!damage) {
            idleFor(host, kRepaintWithoutDamage);
            return;
        }
        drewSinceLastLook();  // drawing that was on its way before the request
        if (!idleUntilDrawn(host, Clock::now() + kPaintTimeout)) return;
        const Clock::time_point longest = Clock::now() + kLongestPaint;
        while (idleUntilDrawn(host, std::min(Clock::now() + kPaintGap, longest))) {
        }
    }
};

// The editor's window in ours: the topmost child that is on screen, or 0.
Window viewableChild(Display* display, Window parent)
{
    Window root = 0, parentOfParent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &parentOfParent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = count; i-- > 0 && !found;) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            found = children[i];
    }
    if (children) XFree(children);
    return found;
}

// The editor's window once it is on screen, with backing store like ours,
// or 0 when none appears.
Window waitForEditorWindow(const PluginHost& host, const HostWindow& frame)
{
    const Clock::time_point giveUp = Clock::now() + kEditorWindowGrace;
    for (;;) {
        XSync(frame.display, False);
        if (const Window editor = viewableChild(frame.display, frame.window)) {
            XSetWindowAttributes attributes{};
            attributes.backing_store = WhenMapped;
            XChangeWindowAttributes(frame.display, editor, CWBackingStore, &attributes);
            return editor;
        }
        if (Clock::now() >= giveUp) return 0;
        idleOnce(host, giveUp);
    }
}

// A left click sent to the editor's window itself, as the Windows build posts
// one: it reaches the editor whatever covers it and leaves the user's pointer
// where it is.
void click(Display* display, Window editor, int x, int y)
{
    XEvent event{};
    XButtonEvent& button = event.xbutton;
    button.display = display;
    button.window = editor;
    button.root = DefaultRootWindow(display);
    button.subwindow = 0;
    button.time = CurrentTime;
    button.x = x;
    button.y = y;
    Window child = 0;
    XTranslateCoordinates(display, editor, button.root, x, y, &button.x_root, &button.y_root, &child);
    button.button = Button1;
    button.same_screen = True;

    button.type = ButtonPress;
    button.state = 0;
    XSendEvent(display, editor, False, ButtonPressMask, &event);
    button.type = ButtonRelease;
    button.state = Button1Mask;
    XSendEvent(display, editor, False, ButtonReleaseMask, &event);
    XSync(display, False);
}

// One colour channel of a pixel, scaled to 8 bits whatever its width.
uint32_t channelValue(unsigned long pixel, unsigned long mask)
{
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const unsigned long maximum = mask >> shift;
    return static_cast<uint32_t>(((pixel & mask) >> shift) * 255 / maximum);
}

// What the editor's window shows once it has repainted all of it: width x
// height words, top row first; none when the window cannot be read.
std::vector<uint32_t> capturePixels(const PluginHost& host, Display* display, Window editor, int width, int height)
{
    // Two whole repaints, one after the other. A paint that was under way
    // when the editor was asked may have begun before the editor saw the
    // click; the second began after the editor had read all there was.
    PaintWatch watch(display, editor);
    watch.repaint(host, editor, width, height);
    watch.repaint(host, editor, width, height);
    XSync(display, False);

    XImage* image = XGetImage(display, editor, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                channelValue(pixel, image->red_mask) << 16 | channelValue(pixel, image->green_mask) << 8 |
                channelValue(pixel, image->blue_mask);
        }
    }
    XDestroyImage(image);
    return pixels;
}

}  // namespace

bool runEditorSession(const PluginHost& host, const std::string& pluginPath, const EditorSession& session,
                      std::vector<uint32_t>& pixels, std::string& error)
{
    HostWindow frame;
    if (!frame.open(session.width, session.height, error)) return false;
    void* parent = reinterpret_cast<void*>(static_cast<uintptr_t>(frame.window));
    if (host.dispatch(effEditOpen, 0, 0, parent) == 0) {
        error = pluginPath + ": opened no editor";
        return false;
    }
    const Window editor = waitForEditorWindow(host, frame);
    if (!editor) {
        host.dispatch(effEditClose);
        error = pluginPath + ": opened no editor window";
        return false;
    }

    if (session.click) click(frame.display, editor, session.clickX, session.clickY);
    idleFor(host, std::chrono::milliseconds(session.waitMs));
    pixels = capturePixels(host, frame.display, editor, session.width, session.height);
    host.dispatch(effEditClose);
    return true;
}
