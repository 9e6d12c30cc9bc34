// The VST3 editor on Linux through the module's real entry point, in an X
// window of the test's own, served by the test's run loop as a VST3 host
// serves it: the frame offers IRunLoop, and every call the editor makes
// comes from the test's thread inside that loop. Pointer events through
// XTest; the component handler records the edits.

#include <gtest/gtest.h>

#include "tests/editor/HitRegionOf.h"
#include "editor/ScaleMenu.h"
#include "tests/editor/EditorHarnessX11.h"

#include <poll.h>

#include <chrono>
#include <dirent.h>
#include <cstring>
#include <functional>

#include "plugin/StateChunk.h"
#include "tests/vst3/Vst3TestHost.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct TestFrame;
struct RunLoopInterface {
    const IRunLoopVtbl* vtbl;
    TestFrame* owner;
};

// The host's frame around the view, with the run loop that serves it.
struct TestFrame {
    const IPlugFrameVtbl* vtbl;
    RunLoopInterface runLoop;
    bool offersRunLoop = true;
    bool acceptsResize = true;
    std::vector<ViewRect> resizeAsks;
    struct FdHandler {
        IEventHandler* handler;
        int fd;
    };
    struct Timer {
        ITimerHandler* handler;
        uint64_t periodMs;
        Clock::time_point due;
    };
    std::vector<FdHandler> fdHandlers;
    std::vector<Timer> timers;

    TestFrame();
    IPlugFrame* frame() { return reinterpret_cast<IPlugFrame*>(this); }

    // Runs the loop for a while: descriptors when readable, timers when due.
    void pump(std::chrono::milliseconds duration)
    {
        const auto end = Clock::now() + duration;
        while (Clock::now() < end) {
            auto wake = end;
            for (const Timer& t : timers) wake = std::min(wake, t.due);
            std::vector<pollfd> fds;
            for (const FdHandler& h : fdHandlers) fds.push_back({ h.fd, POLLIN, 0 });
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
            poll(fds.data(), fds.size(), static_cast<int>(std::max<int64_t>(wait, 0)));
            const std::vector<FdHandler> handlers = fdHandlers;
            for (size_t i = 0; i < fds.size() && i < handlers.size(); ++i)
                if ((fds[i].revents & POLLIN) != 0) handlers[i].handler->vtbl->onFDIsSet(handlers[i].handler, handlers[i].fd);
            const std::vector<Timer> due = timers;
            for (const Timer& t : due) {
                if (Clock::now() < t.due) continue;
                for (Timer& live : timers)
                    if (live.handler == t.handler) live.due = Clock::now() + std::chrono::milliseconds(t.periodMs);
                t.handler->vtbl->onTimer(t.handler);
            }
        }
    }
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds longest = 5000ms)
    {
        const auto end = Clock::now() + longest;
        while (!done()) {
            if (Clock::now() > end) return false;
            pump(10ms);
        }
        return true;
    }
};

TestFrame& frameOf(void* self)
{
    return *static_cast<TestFrame*>(self);
}

TestFrame& runLoopOwner(void* self)
{
    return *static_cast<RunLoopInterface*>(self)->owner;
}

tresult VST3CALL frameQuery(void* self, const Vst3Uid& iid, void** obj)
{
    TestFrame& frame = frameOf(self);
    if (frame.offersRunLoop && std::memcmp(&iid, &kIRunLoopIid, sizeof iid) == 0) {
        *obj = &frame.runLoop;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32_t VST3CALL oneReference(void*)
{
    return 1;
}

tresult VST3CALL resizeView(void* self, IPlugView* view, ViewRect* size)
{
    TestFrame& frame = frameOf(self);
    frame.resizeAsks.push_back(*size);
    if (!frame.acceptsResize) return kResultFalse;
    view->vtbl->onSize(view, size);
    return kResultOk;
}

const IPlugFrameVtbl kFrameVtbl = { frameQuery, oneReference, oneReference, resizeView };

tresult VST3CALL runLoopQuery(void* self, const Vst3Uid& iid, void** obj)
{
    return frameQuery(&runLoopOwner(self), iid, obj);
}

tresult VST3CALL registerEventHandler(void* self, IEventHandler* handler, int fd)
{
    runLoopOwner(self).fdHandlers.push_back({ handler, fd });
    return kResultOk;
}

tresult VST3CALL unregisterEventHandler(void* self, IEventHandler* handler)
{
    auto& handlers = runLoopOwner(self).fdHandlers;
    std::erase_if(handlers, [handler](const TestFrame::FdHandler& h) { return h.handler == handler; });
    return kResultOk;
}

tresult VST3CALL registerTimer(void* self, ITimerHandler* handler, uint64_t ms)
{
    runLoopOwner(self).timers.push_back({ handler, ms, Clock::now() + std::chrono::milliseconds(ms) });
    return kResultOk;
}

tresult VST3CALL unregisterTimer(void* self, ITimerHandler* handler)
{
    std::erase_if(runLoopOwner(self).timers, [handler](const TestFrame::Timer& t) { return t.handler == handler; });
    return kResultOk;
}

const IRunLoopVtbl kRunLoopVtbl = { runLoopQuery, oneReference, oneReference, registerEventHandler,
                                    unregisterEventHandler, registerTimer, unregisterTimer };

TestFrame::TestFrame() : vtbl(&kFrameVtbl), runLoop{ &kRunLoopVtbl, this } {}

// One instance, its view and the host's window and frame around them.
struct ViewSession {
    HostWindow host{ 10, 10, 1900, 1200 };
    Vst3TestInstance plugin;
    RecordingHandler handler;
    TestFrame frame;
    IPlugView* view = nullptr;

    ViewSession()
    {
        if (plugin.controller == nullptr) return;
        plugin.e().setComponentHandler(plugin.controller, handler.handler());
        view = plugin.e().createView(plugin.controller, "editor");
        if (view == nullptr) return;
        view->vtbl->setFrame(view, frame.frame());
        // The host's scale, so that the desktop's does not count here.
        contentScale(1.0f);
    }
    ~ViewSession()
    {
        if (view != nullptr) {
            view->vtbl->removed(view);
            view->vtbl->setFrame(view, nullptr);
            view->vtbl->release(view);
        }
        if (plugin.controller != nullptr) plugin.e().setComponentHandler(plugin.controller, nullptr);
    }
    tresult attach() { return view->vtbl->attached(view, windowPointer(host.window), kPlatformTypeX11EmbedWindowId); }
    tresult contentScale(float factor) { return setContentScale(view, factor); }
    bool painted()
    {
        return frame.pumpUntil([this] { return host.editorShowsPanel(); });
    }
    void click(int x, int y, unsigned int button = Button1) { host.click(x, y, button); }
    bool callsArrive(size_t count)
    {
        return frame.pumpUntil([&] { return handler.calls.size() >= count; });
    }
    ViewRect size() { return viewSize(view); }
};

int openDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) ++count;
        closedir(dir);
    }
    return count;
}

std::vector<unsigned char> stateWithAppearance(int32_t appearance)
{
    StateChunk state;
    state.appearance = appearance;
    unsigned char bytes[kStateChunkBytes];
    writeStateChunk(state, bytes);
    return std::vector<unsigned char>(bytes, bytes + kStateChunkBytes);
}

}  // namespace

TEST(Vst3EditorX11, GesturesBecomeComponentHandlerEditsOnTheHostsThread)
{
    ViewSession session;
    ASSERT_NE(session.view, nullptr);
    EXPECT_EQ(session.view->vtbl->isPlatformTypeSupported(session.view, kPlatformTypeX11EmbedWindowId), kResultTrue);
    EXPECT_NE(session.view->vtbl->isPlatformTypeSupported(session.view, kPlatformTypeHwnd), kResultTrue);
    const ViewRect size = session.size();
    EXPECT_EQ(size.right - size.left, 900);
    EXPECT_EQ(size.bottom - size.top, 560);
    ASSERT_EQ(session.attach(), kResultOk);
    EXPECT_EQ(session.frame.fdHandlers.size(), 1u);
    EXPECT_EQ(session.frame.timers.size(), 1u);
    ASSERT_TRUE(session.painted());

    // A selector: one complete edit.
    const HitRegion waveform = regionOf(ControlKind::Selector, kWaveform);
    session.click((waveform.left + waveform.right) / 2, (waveform.top + waveform.bottom) / 2);
    ASSERT_TRUE(session.callsArrive(3));
    EXPECT_EQ(session.handler.calls, (std::vector<HandlerCall>{ { HandlerCall::begin, kWaveform, 0.0 },
                                                                  { HandlerCall::perform, kWaveform, 0.5 },
                                                                  { HandlerCall::end, kWaveform, 0.0 } }));
    EXPECT_EQ(session.plugin.e().getParamNormalized(session.plugin.controller, kWaveform), 0.5);
    session.handler.calls.clear();

    // A knob dragged: begin, edits at full precision, one end.
    const HitRegion centre = regionOf(ControlKind::Knob, kCentre);
    const int x = (centre.left + centre.right) / 2, y = (centre.top + centre.bottom) / 2;
    XTestFakeMotionEvent(testDisplay(), DefaultScreen(testDisplay()), session.host.left + x, session.host.top + y, CurrentTime);
    XTestFakeButtonEvent(testDisplay(), Button1, True, CurrentTime);
    XSync(testDisplay(), False);
    session.frame.pump(50ms);
    XTestFakeMotionEvent(testDisplay(), DefaultScreen(testDisplay()), session.host.left + x, session.host.top + y - 20, CurrentTime);
    XSync(testDisplay(), False);
    session.frame.pump(50ms);
    XTestFakeButtonEvent(testDisplay(), Button1, False, CurrentTime);
    XSync(testDisplay(), False);
    ASSERT_TRUE(session.frame.pumpUntil([&] { return !session.handler.calls.empty() && session.handler.calls.back().kind == HandlerCall::end; }));
    ASSERT_GE(session.handler.calls.size(), 3u);
    EXPECT_EQ(session.handler.calls.front(), (HandlerCall{ HandlerCall::begin, kCentre, 0.0 }));
    const HandlerCall lastEdit = session.handler.calls[session.handler.calls.size() - 2];
    EXPECT_EQ(lastEdit.kind, HandlerCall::perform);
    EXPECT_NEAR(lastEdit.value, 0.5 + 20 * 0.006, 1e-12);
    EXPECT_EQ(lastEdit.value, session.plugin.e().getParamNormalized(session.plugin.controller, kCentre));
    session.handler.calls.clear();

    // The look: the host hears the project changed, and the state keeps it.
    const HitRegion silver = regionOf(ControlKind::Appearance, 2);
    session.click((silver.left + silver.right) / 2, (silver.top + silver.bottom) / 2);
    ASSERT_TRUE(session.callsArrive(1));
    EXPECT_EQ(session.handler.calls.back(), (HandlerCall{ HandlerCall::dirty, 0, 1.0 }));
    EXPECT_EQ(session.plugin.state().at(104), 2);
}

TEST(Vst3EditorX11, ZoomThroughTheHostsContentScaleAndTheMenu)
{
    ViewSession session;
    ASSERT_NE(session.view, nullptr);
    ASSERT_EQ(session.attach(), kResultOk);
    ASSERT_TRUE(session.painted());

    ASSERT_EQ(session.contentScale(2.0f), kResultOk);
    ASSERT_TRUE(session.frame.pumpUntil([&] { return !session.frame.resizeAsks.empty(); }));
    EXPECT_EQ(session.frame.resizeAsks.back().right, 1800);
    EXPECT_EQ(session.frame.resizeAsks.back().bottom, 1120);
    ASSERT_TRUE(session.frame.pumpUntil([&] { return session.size().right == 1800; }));
    EXPECT_EQ(session.size().bottom, 1120);

    // The menu's 150%, picked with the pointer, asks the frame again.
    session.click(450, 250 * 2, Button3);
    Window menu = 0;
    ASSERT_TRUE(session.frame.pumpUntil([&] {
        for (Window child : childrenOf(DefaultRootWindow(testDisplay()))) {
            XWindowAttributes attributes{};
            if (child == session.host.window || XGetWindowAttributes(testDisplay(), child, &attributes) == 0) continue;
            if (attributes.override_redirect && attributes.map_state == IsViewable && attributes.width < 600) menu = child;
        }
        return menu != 0;
    }));
    int mx = 0, my = 0;
    Window ignored = 0;
    XTranslateCoordinates(testDisplay(), menu, DefaultRootWindow(testDisplay()), 60,
                          scaleMenuItemTop(2, 2.0) + kScaleMenuItemHeight, &mx, &my, &ignored);
    XTestFakeMotionEvent(testDisplay(), DefaultScreen(testDisplay()), mx, my, CurrentTime);
    XTestFakeButtonEvent(testDisplay(), Button1, True, CurrentTime);
    XTestFakeButtonEvent(testDisplay(), Button1, False, CurrentTime);
    XSync(testDisplay(), False);
    ASSERT_TRUE(session.frame.pumpUntil([&] { return session.size().right == 1350; }));
    EXPECT_EQ(session.frame.resizeAsks.back().right, 1350);
    EXPECT_EQ(session.frame.resizeAsks.back().bottom, 840);

    // A frame that refuses keeps the editor as it is.
    session.frame.acceptsResize = false;
    ASSERT_EQ(session.contentScale(1.0f), kResultOk);
    session.frame.pump(100ms);
    EXPECT_EQ(session.size().right, 1350);
}

// Scales at which 900 x s or 560 x s is not whole: the frame is asked for
// the rounded size, and the view then says the same size.
TEST(Vst3EditorX11, ScalesThatAreNotWholeAskForTheRoundedSize)
{
    ViewSession session;
    ASSERT_NE(session.view, nullptr);
    ASSERT_EQ(session.attach(), kResultOk);
    ASSERT_TRUE(session.painted());
    struct Case {
        float scale;
        int32_t width, height;
    };
    const Case cases[] = { { 1.15f, 1035, 644 }, { 4.0f / 3.0f, 1200, 747 }, { 1.75f, 1575, 980 }, { 2.5f, 2250, 1400 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        session.frame.resizeAsks.clear();
        ASSERT_EQ(session.contentScale(c.scale), kResultOk);
        ASSERT_TRUE(session.frame.pumpUntil([&] { return !session.frame.resizeAsks.empty(); }));
        EXPECT_EQ(session.frame.resizeAsks.back().right, c.width);
        EXPECT_EQ(session.frame.resizeAsks.back().bottom, c.height);
        EXPECT_EQ(session.size().right, c.width);
        EXPECT_EQ(session.size().bottom, c.height);
    }
}

// The look and the zoom live on the instance: a view opened later, with or
// without any processing in between, shows them at once.
TEST(Vst3EditorX11, AViewShowsTheInstancesLookAndZoomAtOnce)
{
    ViewSession session;
    ASSERT_NE(session.view, nullptr);
    MemoryStream stream(stateWithAppearance(2));
    ASSERT_EQ(session.plugin.c().setState(session.plugin.component, stream.stream()), kResultOk);
    ASSERT_EQ(session.attach(), kResultOk);
    ASSERT_TRUE(session.painted());
    session.frame.pump(150ms);
    const Picture vst3Silver = capture(session.host.editorChild());

    // The VST2 editor of the same state draws the same pixels.
    {
        EditorSession vst2(10, 10, 900, 560);
        ASSERT_EQ(vst2.openResult, 1);
        std::vector<unsigned char> silver = stateWithAppearance(2);
        vst2.dispatch(effSetChunk, 0, static_cast<intptr_t>(silver.size()), silver.data());
        std::this_thread::sleep_for(300ms);
        const Picture vst2Silver = capture(vst2.host.editorChild());
        EXPECT_EQ(changedPixels(vst3Silver, vst2Silver, 0, 0, kPanelWidth - 1, kPanelHeight - 1), 0);
    }

    // The zoom chosen outlives the view.
    ASSERT_EQ(session.contentScale(1.5f), kResultOk);
    ASSERT_TRUE(session.frame.pumpUntil([&] { return session.size().right == 1350; }));
    ASSERT_EQ(session.view->vtbl->removed(session.view), kResultOk);
    IPlugView* again = session.plugin.e().createView(session.plugin.controller, "editor");
    ASSERT_NE(again, nullptr);
    ViewRect size{};
    again->vtbl->getSize(again, &size);
    EXPECT_EQ(size.right, 1350);
    again->vtbl->release(again);
}

TEST(Vst3EditorX11, AFrameWithoutARunLoopGetsNoEditor)
{
    ViewSession session;
    ASSERT_NE(session.view, nullptr);
    session.frame.offersRunLoop = false;
    EXPECT_NE(session.attach(), kResultOk);
    EXPECT_EQ(session.host.editorChild(), 0u);
    EXPECT_NE(session.view->vtbl->attached(session.view, windowPointer(session.host.window), kPlatformTypeHwnd), kResultOk);
}

TEST(Vst3EditorX11, AHundredAttachAndRemoveCyclesLeaveNothingBehind)
{
    ViewSession session;
    ASSERT_NE(session.view, nullptr);
    ASSERT_EQ(session.attach(), kResultOk);
    ASSERT_TRUE(session.painted());
    ASSERT_EQ(session.view->vtbl->removed(session.view), kResultOk);
    session.frame.pump(50ms);
    const int descriptors = openDescriptors();
    for (int cycle = 0; cycle < 100; ++cycle) {
        ASSERT_EQ(session.attach(), kResultOk) << "cycle " << cycle;
        session.frame.pump(5ms);
        ASSERT_EQ(session.view->vtbl->removed(session.view), kResultOk);
        EXPECT_TRUE(session.frame.fdHandlers.empty());
        EXPECT_TRUE(session.frame.timers.empty());
    }
    XSync(testDisplay(), False);
    EXPECT_TRUE(childrenOf(session.host.window).empty());
    EXPECT_EQ(openDescriptors(), descriptors);
    // And it still opens.
    ASSERT_EQ(session.attach(), kResultOk);
    EXPECT_TRUE(session.painted());
}
