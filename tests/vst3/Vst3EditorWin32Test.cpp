// The VST3 editor on Windows through the module's real entry point, a child
// of the test's own window, worked with posted mouse messages on this
// thread as a host's UI thread would; the component handler and the frame
// record what the editor tells the host.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/editor/HitRegionOf.h"
#include "plugin/StateChunk.h"
#include "tests/editor/EditorHarness.h"
#include "tests/vst3/Vst3TestHost.h"

namespace {

struct TestFrame {
    const IPlugFrameVtbl* vtbl;
    bool acceptsResize = true;
    std::vector<ViewRect> resizeAsks;

    TestFrame();
    IPlugFrame* frame() { return reinterpret_cast<IPlugFrame*>(this); }
};

tresult VST3CALL frameQuery(void*, const Vst3Uid&, void** obj)
{
    *obj = nullptr;
    return kNoInterface;
}

uint32_t VST3CALL oneReference(void*)
{
    return 1;
}

tresult VST3CALL resizeView(void* self, IPlugView* view, ViewRect* size)
{
    TestFrame& frame = *static_cast<TestFrame*>(self);
    frame.resizeAsks.push_back(*size);
    if (!frame.acceptsResize) return kResultFalse;
    view->vtbl->onSize(view, size);
    return kResultOk;
}

const IPlugFrameVtbl kFrameVtbl = { frameQuery, oneReference, oneReference, resizeView };

TestFrame::TestFrame() : vtbl(&kFrameVtbl) {}

struct ViewSession {
    HostWindow host{ 10, 10, 1900, 1200 };
    Vst3TestInstance plugin;
    RecordingHandler handler;
    TestFrame frame;
    IPlugView* view = nullptr;

    ViewSession()
    {
        SetCursorPos(1270, 1010);
        if (plugin.controller == nullptr) return;
        plugin.e().setComponentHandler(plugin.controller, handler.handler());
        view = plugin.e().createView(plugin.controller, "editor");
        if (view == nullptr) return;
        view->vtbl->setFrame(view, frame.frame());
        contentScale(1.0f);
    }
    ~ViewSession()
    {
        if (view != nullptr) {
            view->vtbl->removed(view);
            view->vtbl->release(view);
        }
        if (plugin.controller != nullptr) plugin.e().setComponentHandler(plugin.controller, nullptr);
        pumpMessages();
    }
    tresult attach()
    {
        const tresult answer = view->vtbl->attached(view, host.hwnd, kPlatformTypeHwnd);
        pumpMessages();
        return answer;
    }
    tresult contentScale(float factor)
    {
        const tresult answer = setContentScale(view, factor);
        pumpMessages();
        return answer;
    }
    void click(int x, int y)
    {
        HWND editor = host.editorChild();
        PostMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageW(editor, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        pumpMessages();
    }
    ViewRect size() { return viewSize(view); }
};

}  // namespace

TEST(Vst3EditorWin32, GesturesBecomeComponentHandlerEditsAndZoomAsksTheFrame)
{
    ViewSession session;
    ASSERT_NE(session.view, nullptr);
    EXPECT_EQ(session.view->vtbl->isPlatformTypeSupported(session.view, kPlatformTypeHwnd), kResultTrue);
    EXPECT_NE(session.view->vtbl->isPlatformTypeSupported(session.view, kPlatformTypeX11EmbedWindowId), kResultTrue);
    EXPECT_EQ(session.size().right, 900);
    EXPECT_EQ(session.size().bottom, 560);
    ASSERT_EQ(session.attach(), kResultOk);
    ASSERT_NE(session.host.editorChild(), nullptr);

    const HitRegion waveform = regionOf(ControlKind::Selector, kWaveform);
    session.click((waveform.left + waveform.right) / 2, (waveform.top + waveform.bottom) / 2);
    EXPECT_EQ(session.handler.calls, (std::vector<HandlerCall>{ { HandlerCall::begin, kWaveform, 0.0 },
                                                                  { HandlerCall::perform, kWaveform, 0.5 },
                                                                  { HandlerCall::end, kWaveform, 0.0 } }));
    session.handler.calls.clear();
    const HitRegion vintage = regionOf(ControlKind::Appearance, 1);
    session.click((vintage.left + vintage.right) / 2, (vintage.top + vintage.bottom) / 2);
    EXPECT_EQ(session.handler.calls, (std::vector<HandlerCall>{ { HandlerCall::dirty, 0, 1.0 } }));
    EXPECT_EQ(session.plugin.state().at(104), 1);

    ASSERT_EQ(session.contentScale(2.0f), kResultOk);
    ASSERT_FALSE(session.frame.resizeAsks.empty());
    EXPECT_EQ(session.frame.resizeAsks.back().right, 1800);
    EXPECT_EQ(session.frame.resizeAsks.back().bottom, 1120);
    RECT client{};
    GetClientRect(session.host.editorChild(), &client);
    EXPECT_EQ(client.right, 1800);
    EXPECT_EQ(session.size().right, 1800);

    session.frame.acceptsResize = false;
    ASSERT_EQ(session.contentScale(1.25f), kResultOk);
    GetClientRect(session.host.editorChild(), &client);
    EXPECT_EQ(client.right, 1800);
}

TEST(Vst3EditorWin32, AViewShowsTheInstancesLookAtOnceAsTheVst2EditorDoes)
{
    StateChunk silver;
    silver.appearance = 2;
    unsigned char bytes[kStateChunkBytes];
    writeStateChunk(silver, bytes);

    Picture vst3Picture;
    {
        ViewSession session;
        ASSERT_NE(session.view, nullptr);
        MemoryStream stream(std::vector<unsigned char>(bytes, bytes + kStateChunkBytes));
        ASSERT_EQ(session.plugin.c().setState(session.plugin.component, stream.stream()), kResultOk);
        ASSERT_EQ(session.attach(), kResultOk);
        vst3Picture = capture(session.host.editorChild());
    }
    EditorSession vst2(10, 10);
    ASSERT_EQ(vst2.openResult, 1);
    vst2.dispatch(effSetChunk, 0, static_cast<intptr_t>(kStateChunkBytes), bytes);
    const Picture vst2Picture = capture(vst2.editor);
    EXPECT_EQ(changedPixels(vst3Picture, vst2Picture, 0, 0, kPanelWidth - 1, kPanelHeight - 1), 0);
}

TEST(Vst3EditorWin32, AHundredAttachAndRemoveCyclesLeaveNothingBehind)
{
    ViewSession session;
    ASSERT_NE(session.view, nullptr);
    for (int cycle = 0; cycle < 5; ++cycle) {
        ASSERT_EQ(session.attach(), kResultOk);
        ASSERT_EQ(session.view->vtbl->removed(session.view), kResultOk);
    }
    pumpMessages();
    const size_t before = committedBytes();
    for (int cycle = 0; cycle < 100; ++cycle) {
        ASSERT_EQ(session.attach(), kResultOk) << "cycle " << cycle;
        ASSERT_EQ(session.host.editorChildCount(), 1);
        ASSERT_EQ(session.view->vtbl->removed(session.view), kResultOk);
        ASSERT_EQ(session.host.editorChildCount(), 0);
    }
    pumpMessages();
    // A leak of the painter's pixels alone would be megabytes per cycle.
    EXPECT_LT(committedBytes(), before + 4u * 1024u * 1024u);
    ASSERT_EQ(session.attach(), kResultOk);
    EXPECT_NE(session.host.editorChild(), nullptr);
}
