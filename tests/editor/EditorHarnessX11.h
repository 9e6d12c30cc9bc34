#pragma once
// A host for the Linux editor's tests: it loads Tamarok84.so as a host does,
// gives each editor a top-level X window of its own to live in, and works the
// editor with real pointer and key events through XTest on the test's own X
// connection. The editor reads them on its own thread, so host calls are
// recorded under a lock and the tests wait for them to settle.

// GoogleTest goes first: X's headers define macros (None, Bool) that its
// own names would otherwise meet.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "plugin/StateChunk.h"
#include "plugin/VstAbi.h"
#include "tests/editor/EditorExpectations.h"
#include "tests/support/PluginLibrary.h"


struct CallRecord {
    std::mutex mutex;
    std::vector<RecordedCall> calls;
};

inline CallRecord& callRecord()
{
    static CallRecord record;
    return record;
}

// Called, outside the lock, with each call as it happens, when a test sets
// it; on the editor's thread, as the host's callback is.
inline std::atomic<void (*)(AEffect*, int32_t opcode)> hostCallObserver{ nullptr };
// Whether the host agrees when the editor asks it for a new window size.
inline std::atomic<bool> hostAcceptsResize{ false };

inline intptr_t VSTCALLBACK recordingHost(AEffect* effect, int32_t opcode, int32_t index, intptr_t, void*, float opt)
{
    if (opcode == audioMasterVersion) return kVstVersion;
    {
        const std::lock_guard<std::mutex> lock(callRecord().mutex);
        callRecord().calls.push_back({ effect, opcode, index, opt });
    }
    if (const auto observe = hostCallObserver.load()) observe(effect, opcode);
    return opcode == audioMasterSizeWindow && hostAcceptsResize.load() ? 1 : 0;
}

inline size_t recordedCallCount()
{
    const std::lock_guard<std::mutex> lock(callRecord().mutex);
    return callRecord().calls.size();
}

// Waits until the editor has had time for everything sent so far: the host
// calls stop coming for a while (and at least that while has passed). Where
// a test knows how many calls to expect, it waits for them first
// (EditorSession::waitForCalls), which holds on a slow machine too.
inline void settle()
{
    using namespace std::chrono_literals;
    constexpr auto kQuiet = 120ms;
    constexpr auto kLongest = 3s;
    const auto start = std::chrono::steady_clock::now();
    auto lastChange = start;
    size_t count = recordedCallCount();
    while (std::chrono::steady_clock::now() - lastChange < kQuiet &&
           std::chrono::steady_clock::now() - start < kLongest) {
        std::this_thread::sleep_for(10ms);
        const size_t now = recordedCallCount();
        if (now != count) {
            count = now;
            lastChange = std::chrono::steady_clock::now();
        }
    }
}

// The test's own connection to the display the editors open on. Without
// one no test here means anything: the program ends, saying why.
inline Display* testDisplay()
{
    static Display* display = [] {
        Display* opened = XOpenDisplay(nullptr);
        if (opened == nullptr) {
            const char* name = std::getenv("DISPLAY");
            std::fprintf(stderr, "no X display to open (DISPLAY=%s)\n", name != nullptr ? name : "");
            std::exit(2);
        }
        return opened;
    }();
    return display;
}

inline void* windowPointer(Window window)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window));
}

// The children X knows of a window.
inline std::vector<Window> childrenOf(Window window)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(testDisplay(), window, &root, &parent, &children, &count) != 0) {
        result.assign(children, children + count);
    }
    if (children != nullptr) XFree(children);
    return result;
}

// The host's window for one editor: override-redirect, so that it sits where
// it is put whether or not a window manager runs.
struct HostWindow {
    Window window = 0;
    int left, top;

    explicit HostWindow(int x = 100, int y = 400, int width = kPanelWidth, int height = kPanelHeight) : left(x), top(y)
    {
        Display* display = testDisplay();
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
        window = XCreateWindow(display, DefaultRootWindow(display), x, y, width, height, 0, CopyFromParent,
                               InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
        XMapWindow(display, window);
        XSync(display, False);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ~HostWindow() { destroy(); }

    void destroy()
    {
        if (window == 0) return;
        XDestroyWindow(testDisplay(), window);
        XSync(testDisplay(), False);
        window = 0;
    }
    Window editorChild() const
    {
        const std::vector<Window> children = childrenOf(window);
        return children.empty() ? 0 : children.front();
    }
    // Whether the editor in this window has painted: the panel is nowhere
    // black where this point lies.
    bool editorShowsPanel() const
    {
        const Window child = editorChild();
        if (child == 0) return false;
        XImage* pixel = XGetImage(testDisplay(), child, 300, 175, 1, 1, AllPlanes, ZPixmap);
        const unsigned long value = pixel != nullptr ? XGetPixel(pixel, 0, 0) : 0;
        if (pixel != nullptr) XDestroyImage(pixel);
        return (value & 0xFFFFFFu) != 0;
    }
    // A press and release of one button at a point of the window.
    void click(int x, int y, unsigned int button = Button1) const
    {
        XTestFakeMotionEvent(testDisplay(), DefaultScreen(testDisplay()), left + x, top + y, CurrentTime);
        XTestFakeButtonEvent(testDisplay(), button, True, CurrentTime);
        XTestFakeButtonEvent(testDisplay(), button, False, CurrentTime);
        XSync(testDisplay(), False);
    }
};

// What a window shows now.
inline Picture capture(Window window)
{
    Picture picture;
    picture.pixels.assign(static_cast<size_t>(kPanelWidth) * kPanelHeight, 0);
    XImage* image = XGetImage(testDisplay(), window, 0, 0, kPanelWidth, kPanelHeight, AllPlanes, ZPixmap);
    if (image == nullptr) {
        ADD_FAILURE() << "the window could not be read";
        return picture;
    }
    for (int y = 0; y < kPanelHeight; ++y)
        for (int x = 0; x < kPanelWidth; ++x) picture.pixels[static_cast<size_t>(y) * kPanelWidth + x] = XGetPixel(image, x, y);
    XDestroyImage(image);
    return picture;
}


inline AEffect* createEffect()
{
    const PluginEntry entry = pluginEntry();
    return entry ? entry(recordingHost) : nullptr;
}

// One instance with its editor open in a host window of its own, closed with
// effClose at the end. Pointer positions are client pixels of the editor.
struct EditorSession {
    HostWindow host;
    AEffect* effect = nullptr;
    intptr_t openResult = 0;

    // A host window larger than the panel leaves room for the editor at
    // other scales.
    explicit EditorSession(int x = 100, int y = 400, int width = kPanelWidth, int height = kPanelHeight)
        : host(x, y, width, height)
    {
        effect = createEffect();
        if (!effect) return;
        openResult = dispatch(effEditOpen, 0, 0, windowPointer(host.window));
        if (openResult == 1) waitForFirstPaint();
    }

    // The editor's thread is ready for the pointer once the panel shows: a
    // texture pixel of the face is no longer the host's black.
    void waitForFirstPaint() const
    {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            const Window child = host.editorChild();
            if (child != 0) {
                XImage* pixel = XGetImage(testDisplay(), child, 300, 175, 1, 1, AllPlanes, ZPixmap);
                const unsigned long value = pixel != nullptr ? XGetPixel(pixel, 0, 0) : 0;
                if (pixel != nullptr) XDestroyImage(pixel);
                if ((value & 0xFFFFFFu) != 0) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ADD_FAILURE() << "the editor never painted";
    }
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;
    ~EditorSession()
    {
        release();
        close();
    }

    void close()
    {
        if (effect) dispatch(effClose);
        effect = nullptr;
    }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) const
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    float parameter(int32_t index) const { return effect->getParameter(effect, index); }
    void setParameter(int32_t index, float value) const { effect->setParameter(effect, index, value); }
    int32_t appearance() const
    {
        void* bytes = nullptr;
        const intptr_t size = dispatch(effGetChunk, 0, 0, &bytes);
        StateChunk state;
        return readStateChunk(bytes, size, state) ? state.appearance : -1;
    }

    void send() const { XSync(testDisplay(), False); }
    void moveTo(int x, int y) const
    {
        XTestFakeMotionEvent(testDisplay(), DefaultScreen(testDisplay()), host.left + x, host.top + y, CurrentTime);
        send();
    }
    void button(unsigned int which, bool down) const
    {
        XTestFakeButtonEvent(testDisplay(), which, down ? True : False, CurrentTime);
        send();
    }
    void press(int x, int y) const
    {
        moveTo(x, y);
        button(Button1, true);
    }
    void move(int x, int y) const { moveTo(x, y); }
    void shiftMove(int x, int y) const
    {
        const KeyCode shift = XKeysymToKeycode(testDisplay(), XK_Shift_L);
        XTestFakeKeyEvent(testDisplay(), shift, True, CurrentTime);
        moveTo(x, y);
        XTestFakeKeyEvent(testDisplay(), shift, False, CurrentTime);
        send();
    }
    // Lets go of the left button wherever the pointer is; harmless when it is up.
    void release() const { button(Button1, false); }
    void click(int x, int y) const
    {
        press(x, y);
        release();
    }
    // One press and release of a wheel button per notch.
    void wheel(int x, int y, int notches, unsigned int up = Button4, unsigned int down = Button5) const
    {
        moveTo(x, y);
        for (int i = 0; i < (notches < 0 ? -notches : notches); ++i) {
            button(notches > 0 ? up : down, true);
            button(notches > 0 ? up : down, false);
        }
    }

    size_t callCount() const
    {
        const std::lock_guard<std::mutex> lock(callRecord().mutex);
        return static_cast<size_t>(std::count_if(callRecord().calls.begin(), callRecord().calls.end(),
                                                 [&](const RecordedCall& call) { return call.effect == effect; }));
    }
    // Waits until this instance has made at least `count` calls, then for
    // any more to come.
    void waitForCalls(size_t count) const
    {
        const auto start = std::chrono::steady_clock::now();
        while (callCount() < count && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        settle();
    }

    // The calls this instance made to the host since the session opened or
    // since the last take.
    std::vector<RecordedCall> takeCalls() const
    {
        std::vector<RecordedCall> mine;
        std::vector<RecordedCall> others;
        const std::lock_guard<std::mutex> lock(callRecord().mutex);
        for (const RecordedCall& call : callRecord().calls) (call.effect == effect ? mine : others).push_back(call);
        callRecord().calls = others;
        return mine;
    }
};

// The calls the session's instance makes next are these and no more.
inline void expectCalls(const EditorSession& session, const std::vector<ExpectedCall>& expected)
{
    session.waitForCalls(expected.size());
    expectCalls(session.takeCalls(), expected);
}
