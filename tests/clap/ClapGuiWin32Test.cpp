// The CLAP GUI on Windows through clap_entry: a child of the test's own
// window, worked with posted clicks on this thread as a host's main thread
// would; the editor's edits reach the host as events through a flush.

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "tests/editor/HitRegionOf.h"
#include "plugin/StateChunk.h"
#include "tests/clap/ClapTestHost.h"
#include "tests/editor/EditorHarness.h"

namespace {

struct GuiSession {
    HostWindow host{ 10, 10, 1900, 1200 };
    TestClapPlugin plugin;
    const clap_plugin_gui_t* gui = nullptr;
    RecordingOutputList sent;

    GuiSession()
    {
        SetCursorPos(1270, 1010);
        gui = plugin.plugin != nullptr ? plugin.extension<clap_plugin_gui_t>(kClapExtGui) : nullptr;
    }
    ~GuiSession()
    {
        if (gui != nullptr) gui->destroy(plugin.plugin);
        pumpMessages();
    }
    bool open()
    {
        if (!gui->create(plugin.plugin, kClapWindowApiWin32, false)) return false;
        gui->set_scale(plugin.plugin, 1.0);
        clap_window_t window{};
        window.api = kClapWindowApiWin32;
        window.win32 = host.hwnd;
        const bool opened = gui->set_parent(plugin.plugin, &window);
        pumpMessages();
        return opened;
    }
    void click(int x, int y)
    {
        HWND editor = host.editorChild();
        PostMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        PostMessageW(editor, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        pumpMessages();
        while (plugin.host.record.flushRequests > 0) {
            --plugin.host.record.flushRequests;
            plugin.params().flush(plugin.plugin, nullptr, sent.output());
        }
    }
};

}  // namespace

TEST(ClapGuiWin32, ClicksBecomeEventsAndTheZoomAsksForTheSize)
{
    GuiSession session;
    ASSERT_NE(session.gui, nullptr) << clapModule().error;
    EXPECT_TRUE(session.gui->is_api_supported(session.plugin.plugin, kClapWindowApiWin32, false));
    EXPECT_FALSE(session.gui->is_api_supported(session.plugin.plugin, kClapWindowApiX11, false));
    EXPECT_FALSE(session.gui->is_api_supported(session.plugin.plugin, kClapWindowApiWin32, true));
    ASSERT_TRUE(session.open());
    ASSERT_NE(session.host.editorChild(), nullptr);

    const HitRegion mode = regionOf(ControlKind::Selector, kMode);
    session.click((mode.left + mode.right) / 2, (mode.top + mode.bottom) / 2);
    EXPECT_EQ(session.sent.events, (std::vector<RecordingOutputList::Event>{ { kClapEventParamGestureBegin, kMode, 0.0 },
                                                                             { kClapEventParamValue, kMode, 0.0 },
                                                                             { kClapEventParamGestureEnd, kMode, 0.0 } }));
    const HitRegion silver = regionOf(ControlKind::Appearance, 2);
    session.click((silver.left + silver.right) / 2, (silver.top + silver.bottom) / 2);
    EXPECT_EQ(session.plugin.host.record.dirtyMarks, 1);
    EXPECT_EQ(session.plugin.saved().at(104), 2);

    ASSERT_TRUE(session.gui->set_scale(session.plugin.plugin, 2.0));
    pumpMessages();
    ASSERT_FALSE(session.plugin.host.record.resizeRequests.empty());
    EXPECT_EQ(session.plugin.host.record.resizeRequests.back(), std::make_pair(1800u, 1120u));
    RECT client{};
    GetClientRect(session.host.editorChild(), &client);
    EXPECT_EQ(client.right, 1800);
}

TEST(ClapGuiWin32, TheLookAtOnceAsTheVst2EditorShowsIt)
{
    StateChunk vintage;
    vintage.appearance = 1;
    unsigned char bytes[kStateChunkBytes];
    writeStateChunk(vintage, bytes);
    Picture clapPicture;
    {
        GuiSession session;
        ASSERT_NE(session.gui, nullptr) << clapModule().error;
        TestInputStream in(std::vector<unsigned char>(bytes, bytes + kStateChunkBytes));
        ASSERT_TRUE(session.plugin.state().load(session.plugin.plugin, &in.stream));
        ASSERT_TRUE(session.open());
        clapPicture = capture(session.host.editorChild());
    }
    EditorSession vst2(10, 10);
    ASSERT_EQ(vst2.openResult, 1);
    vst2.dispatch(effSetChunk, 0, static_cast<intptr_t>(kStateChunkBytes), bytes);
    EXPECT_EQ(changedPixels(clapPicture, capture(vst2.editor), 0, 0, kPanelWidth - 1, kPanelHeight - 1), 0);
}

TEST(ClapGuiWin32, AHundredOpenAndCloseCyclesLeaveNothingBehind)
{
    GuiSession session;
    ASSERT_NE(session.gui, nullptr) << clapModule().error;
    for (int cycle = 0; cycle < 5; ++cycle) {
        ASSERT_TRUE(session.open());
        session.gui->destroy(session.plugin.plugin);
    }
    pumpMessages();
    const size_t before = committedBytes();
    for (int cycle = 0; cycle < 100; ++cycle) {
        ASSERT_TRUE(session.open()) << "cycle " << cycle;
        ASSERT_EQ(session.host.editorChildCount(), 1);
        session.gui->destroy(session.plugin.plugin);
        ASSERT_EQ(session.host.editorChildCount(), 0);
    }
    pumpMessages();
    EXPECT_LT(committedBytes(), before + 4u * 1024u * 1024u);
}
