// The CLAP GUI on Linux through clap_entry, in an X window of the test's
// own, served by the test's timer and descriptor loop as a CLAP host serves
// it: every call the editor makes comes from the test's thread. Clicks
// through XTest; the editor's edits reach the host as gesture and value
// events through the flush it asks for.

#include <gtest/gtest.h>

#include "tests/editor/HitRegionOf.h"
#include "tests/editor/EditorHarnessX11.h"

#include <poll.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "plugin/StateChunk.h"
#include "tests/clap/ClapTestHost.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct GuiSession {
    HostWindow host{ 10, 10, 1900, 1200 };
    TestClapPlugin plugin;
    const clap_plugin_gui_t* gui = nullptr;
    RecordingOutputList sent;

    GuiSession() { gui = plugin.plugin != nullptr ? plugin.extension<clap_plugin_gui_t>(kClapExtGui) : nullptr; }
    ~GuiSession()
    {
        if (gui != nullptr) gui->destroy(plugin.plugin);
    }
    bool open()
    {
        if (!gui->is_api_supported(plugin.plugin, kClapWindowApiX11, false) ||
            !gui->create(plugin.plugin, kClapWindowApiX11, false))
            return false;
        gui->set_scale(plugin.plugin, 1.0);
        clap_window_t window{};
        window.api = kClapWindowApiX11;
        window.x11 = host.window;
        return gui->set_parent(plugin.plugin, &window) && gui->show(plugin.plugin);
    }
    // The host's loop: descriptors when readable, timers when due, and a
    // flush whenever the plug-in asked for one.
    void pump(std::chrono::milliseconds duration)
    {
        const auto* timers = plugin.extension<clap_plugin_timer_support_t>(kClapExtTimerSupport);
        const auto* descriptors = plugin.extension<clap_plugin_posix_fd_support_t>(kClapExtPosixFdSupport);
        const auto end = Clock::now() + duration;
        auto nextTimer = Clock::now();
        while (Clock::now() < end) {
            std::vector<pollfd> fds;
            for (int fd : plugin.host.descriptors) fds.push_back({ fd, POLLIN, 0 });
            poll(fds.data(), fds.size(), 5);
            for (const pollfd& fd : fds)
                if ((fd.revents & POLLIN) != 0) descriptors->on_fd(plugin.plugin, fd.fd, kClapPosixFdRead);
            if (Clock::now() >= nextTimer) {
                const std::vector<TestClapHost::Timer> due = plugin.host.timers;
                for (const auto& timer : due) timers->on_timer(plugin.plugin, timer.id);
                nextTimer = Clock::now() + 20ms;
            }
            while (plugin.host.record.flushRequests > 0) {
                --plugin.host.record.flushRequests;
                plugin.params().flush(plugin.plugin, nullptr, sent.output());
            }
        }
    }
    bool pumpUntil(const std::function<bool()>& done)
    {
        const auto end = Clock::now() + 5s;
        while (!done()) {
            if (Clock::now() > end) return false;
            pump(10ms);
        }
        return true;
    }
    bool painted()
    {
        return pumpUntil([this] { return host.editorShowsPanel(); });
    }
    void click(int x, int y, unsigned int button = Button1) { host.click(x, y, button); }
    std::pair<uint32_t, uint32_t> size()
    {
        uint32_t width = 0, height = 0;
        gui->get_size(plugin.plugin, &width, &height);
        return { width, height };
    }
};

}  // namespace

TEST(ClapGuiX11, ClicksReachTheHostAsGestureAndValueEventsThroughAFlush)
{
    GuiSession session;
    ASSERT_NE(session.gui, nullptr) << clapModule().error;
    EXPECT_EQ(session.size(), std::make_pair(900u, 560u));
    ASSERT_TRUE(session.open());
    EXPECT_EQ(session.plugin.host.timers.size(), 1u);
    EXPECT_EQ(session.plugin.host.descriptors.size(), 1u);
    ASSERT_TRUE(session.painted());

    const HitRegion range = regionOf(ControlKind::Selector, kRange);
    session.click((range.left + range.right) / 2, (range.top + range.bottom) / 2);
    ASSERT_TRUE(session.pumpUntil([&] { return session.sent.events.size() >= 3; }));
    EXPECT_EQ(session.sent.events, (std::vector<RecordingOutputList::Event>{ { kClapEventParamGestureBegin, kRange, 0.0 },
                                                                             { kClapEventParamValue, kRange, 1.0 },
                                                                             { kClapEventParamGestureEnd, kRange, 0.0 } }));
    EXPECT_EQ(session.plugin.value(kRange), 1.0);

    // The look: the project is marked changed, and the next save keeps it,
    // though nothing has processed.
    const HitRegion vintage = regionOf(ControlKind::Appearance, 1);
    session.click((vintage.left + vintage.right) / 2, (vintage.top + vintage.bottom) / 2);
    ASSERT_TRUE(session.pumpUntil([&] { return session.plugin.host.record.dirtyMarks > 0; }));
    EXPECT_EQ(session.plugin.saved().at(104), 1);
}

TEST(ClapGuiX11, ZoomFollowsTheHostsScaleAndAsksForTheSize)
{
    GuiSession session;
    ASSERT_NE(session.gui, nullptr) << clapModule().error;
    ASSERT_TRUE(session.open());
    ASSERT_TRUE(session.painted());
    const struct {
        double scale;
        uint32_t width, height;
    } cases[] = { { 2.0, 1800, 1120 }, { 1.15, 1035, 644 }, { 4.0 / 3.0, 1200, 747 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        session.plugin.host.record.resizeRequests.clear();
        ASSERT_TRUE(session.gui->set_scale(session.plugin.plugin, c.scale));
        ASSERT_TRUE(session.pumpUntil([&] { return !session.plugin.host.record.resizeRequests.empty(); }));
        EXPECT_EQ(session.plugin.host.record.resizeRequests.back(), std::make_pair(c.width, c.height));
        EXPECT_EQ(session.size(), std::make_pair(c.width, c.height));
    }
    // A host that refuses keeps the editor as it was.
    session.plugin.host.acceptsResize = false;
    ASSERT_TRUE(session.gui->set_scale(session.plugin.plugin, 2.5));
    session.pump(100ms);
    EXPECT_EQ(session.size(), std::make_pair(1200u, 747u));
}

TEST(ClapGuiX11, TheLookLivesOnTheInstanceAndAHostWithoutTimersGetsNoGui)
{
    {
        GuiSession session;
        ASSERT_NE(session.gui, nullptr) << clapModule().error;
        StateChunk silver;
        silver.appearance = 2;
        unsigned char bytes[kStateChunkBytes];
        writeStateChunk(silver, bytes);
        TestInputStream in(std::vector<unsigned char>(bytes, bytes + kStateChunkBytes));
        ASSERT_TRUE(session.plugin.state().load(session.plugin.plugin, &in.stream));
        ASSERT_TRUE(session.open());
        ASSERT_TRUE(session.painted());
        session.pump(150ms);
        const Picture clapPicture = capture(session.host.editorChild());
        EditorSession vst2(10, 10, 900, 560);
        ASSERT_EQ(vst2.openResult, 1);
        vst2.dispatch(effSetChunk, 0, static_cast<intptr_t>(kStateChunkBytes), bytes);
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(changedPixels(clapPicture, capture(vst2.host.editorChild()), 0, 0, kPanelWidth - 1, kPanelHeight - 1), 0);
    }
    // The host's extensions are read at init: a plug-in made for a host
    // that offers neither timers nor descriptors.
    TestClapPlugin bare;
    bare.host.offersTimersAndDescriptors = false;
    const clap_plugin_factory_t* factory = clapPluginFactory();
    const clap_plugin_t* plugin = factory->create_plugin(factory, &bare.host.host, "com.tamarok84dsp.tamarok84");
    ASSERT_NE(plugin, nullptr);
    ASSERT_TRUE(plugin->init(plugin));
    const auto* gui = static_cast<const clap_plugin_gui_t*>(plugin->get_extension(plugin, kClapExtGui));
    EXPECT_FALSE(gui->is_api_supported(plugin, kClapWindowApiX11, false));
    EXPECT_FALSE(gui->create(plugin, kClapWindowApiX11, false));
    EXPECT_FALSE(gui->is_api_supported(plugin, kClapWindowApiX11, true));
    plugin->destroy(plugin);
}

TEST(ClapGuiX11, AHundredOpenAndCloseCyclesLeaveNothingBehind)
{
    GuiSession session;
    ASSERT_NE(session.gui, nullptr) << clapModule().error;
    for (int cycle = 0; cycle < 100; ++cycle) {
        ASSERT_TRUE(session.open()) << "cycle " << cycle;
        session.pump(2ms);
        session.gui->destroy(session.plugin.plugin);
        ASSERT_TRUE(session.plugin.host.timers.empty());
        ASSERT_TRUE(session.plugin.host.descriptors.empty());
    }
    XSync(testDisplay(), False);
    EXPECT_TRUE(childrenOf(session.host.window).empty());
    ASSERT_TRUE(session.open());
    EXPECT_TRUE(session.painted());
}
