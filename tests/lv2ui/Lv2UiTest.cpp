// The LV2 UI through its real entry point, in a window of the test's own,
// worked with XTest: what each kind of press writes to which port and how
// it is told as a touch, the appearance going out to the plug-in and coming
// back from it, the meter following the position port, hosts that offer
// too little, and the look, zoom and meter kept on the plug-in's instance,
// reached directly where the host gives the instance and through messages
// where it does not.

#include <gtest/gtest.h>

#include <lv2/atom/forge.h>

#include "editor/HitRegions.h"
#include "editor/ScaleMenu.h"
#include "plugin/Programs.h"
#include "tests/lv2ui/Lv2PluginBesideUi.h"
#include "tests/lv2ui/Lv2UiHost.h"

namespace {

// The look a panel message on the control port carries; -1 for a request,
// -2 for anything else.
int32_t appearanceIn(UiSession& session, const UiEvent& event)
{
    if (event.kind != UiEvent::write || event.port != kPortControl ||
        event.format != session.urid(LV2_ATOM__eventTransfer) || event.bytes.size() < sizeof(LV2_Atom_Object))
        return -2;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(event.bytes.data());
    if (object->atom.type != session.urid(LV2_ATOM__Object)) return -2;
    if (object->body.otype == session.urid(TAMAROK_LV2_PANEL_REQUEST_URI)) return -1;
    if (object->body.otype != session.urid(TAMAROK_LV2_PANEL_URI)) return -2;
    const LV2_Atom* value = nullptr;
    lv2_atom_object_get(object, session.urid(TAMAROK_LV2_APPEARANCE_URI), &value, 0);
    if (value == nullptr || value->type != session.urid(LV2_ATOM__Int)) return -2;
    return reinterpret_cast<const LV2_Atom_Int*>(value)->body;
}

// The plug-in's news of its look and zoom, as it sends them on its notify
// port.
std::vector<uint8_t> panelNews(UiSession& session, int32_t appearance, double zoom = 0.0)
{
    std::vector<uint8_t> buffer(128);
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, &session.map);
    lv2_atom_forge_set_buffer(&forge, buffer.data(), buffer.size());
    LV2_Atom_Forge_Frame frame;
    lv2_atom_forge_object(&forge, &frame, 0, session.urid(TAMAROK_LV2_PANEL_URI));
    lv2_atom_forge_key(&forge, session.urid(TAMAROK_LV2_APPEARANCE_URI));
    lv2_atom_forge_int(&forge, appearance);
    lv2_atom_forge_key(&forge, session.urid(TAMAROK_LV2_ZOOM_URI));
    lv2_atom_forge_double(&forge, zoom);
    lv2_atom_forge_pop(&forge, &frame);
    return buffer;
}

// Opens the right-click menu at (x, y) of a panel drawn at `scale` and
// picks an item.
void chooseFromScaleMenu(UiSession& session, int x, int y, int32_t item, double scale)
{
    session.click(x, y, Button3);
    session.serve(100);
    Window menu = 0;
    for (Window child : childrenOf(DefaultRootWindow(testDisplay()))) {
        XWindowAttributes attributes{};
        if (child != session.host.window && XGetWindowAttributes(testDisplay(), child, &attributes) != 0 &&
            attributes.override_redirect && attributes.map_state == IsViewable && attributes.width < 600)
            menu = child;
    }
    ASSERT_NE(menu, 0u) << "no menu";
    int rootX = 0, rootY = 0;
    Window child = 0;
    XTranslateCoordinates(testDisplay(), menu, DefaultRootWindow(testDisplay()), static_cast<int>(30 * scale),
                          scaleMenuItemTop(item, scale) + static_cast<int>(kScaleMenuItemHeight * scale / 2), &rootX,
                          &rootY, &child);
    XTestFakeMotionEvent(testDisplay(), DefaultScreen(testDisplay()), rootX, rootY, CurrentTime);
    session.button(true);
    session.button(false);
    session.serve(100);
}

// One edit of one parameter as the host hears it: touched, written, let go.
void expectEdit(const std::vector<UiEvent>& events, size_t at, int32_t parameter, float portValue)
{
    ASSERT_GE(events.size(), at + 3);
    const uint32_t port = controlPortOf(parameter);
    EXPECT_EQ(events[at].kind, UiEvent::touch);
    EXPECT_EQ(events[at].port, port);
    EXPECT_TRUE(events[at].grabbed);
    EXPECT_EQ(events[at + 1].kind, UiEvent::write);
    EXPECT_EQ(events[at + 1].port, port);
    EXPECT_EQ(events[at + 1].format, 0u);
    EXPECT_FLOAT_EQ(events[at + 1].value, portValue);
    EXPECT_EQ(events[at + 2].kind, UiEvent::touch);
    EXPECT_EQ(events[at + 2].port, port);
    EXPECT_FALSE(events[at + 2].grabbed);
}

}  // namespace

TEST(Lv2Ui, OpensInTheHostsWindowAtPanelSizeAndAsksForTheAppearance)
{
    UiSession session;
    ASSERT_NE(session.ui, nullptr);
    EXPECT_EQ(session.editorWindow(), session.host.editorChild());
    EXPECT_EQ(session.resizedWidth, 900);
    EXPECT_EQ(session.resizedHeight, 560);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(testDisplay(), session.editorWindow(), &attributes), 0);
    EXPECT_EQ(attributes.width, 900);
    EXPECT_EQ(attributes.height, 560);
    const std::vector<UiEvent> events = session.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(appearanceIn(session, events[0]), -1);
}

TEST(Lv2Ui, PressesBecomeTouchedPortWrites)
{
    UiSession session;
    ASSERT_NE(session.ui, nullptr);
    session.takeEvents();

    struct Case { int x, y; int32_t parameter; float portValue; };
    const Case cases[] = {
        // Presses on one control stand apart, or two would make a double click.
        { 100, 410, kMode, 0.0f }, { 110, 410, kMode, 1.0f },
        { 300, 410, kWaveform, 1.0f }, { 310, 410, kWaveform, 2.0f },
        { 460, 410, kRange, 1.0f },
        // The bypass switch writes the host's "enabled": on is 0.
        { 800, 420, kBypass, 0.0f }, { 810, 420, kBypass, 1.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "parameter " << c.parameter << " to " << c.portValue);
        session.click(c.x, c.y);
        const std::vector<UiEvent> events = session.takeEvents();
        ASSERT_EQ(events.size(), 3u);
        expectEdit(events, 0, c.parameter, c.portValue);
    }

    // A preset writes all eleven ports, each as an edit of its own, in the
    // plain values of the program.
    session.click(400, 140);  // "03  FAST"
    const std::vector<UiEvent> preset = session.takeEvents();
    ASSERT_EQ(preset.size(), 33u);
    for (int32_t i = 0; i < kParameterCount; ++i) {
        SCOPED_TRACE(testing::Message() << "parameter " << i);
        expectEdit(preset, 3 * static_cast<size_t>(i), i, portValueFromNormalized(i, kFactoryPrograms[2][i]));
    }
}

TEST(Lv2Ui, KnobDragIsOneTouchGesture)
{
    UiSession session;
    ASSERT_NE(session.ui, nullptr);
    session.portEvent(controlPortOf(kBlend), 50.0f);
    session.takeEvents();

    session.moveTo(440, 300);
    session.button(true);
    session.moveTo(440, 280);
    session.moveTo(440, 260);
    session.button(false);
    const std::vector<UiEvent> events = session.takeEvents();
    ASSERT_EQ(events.size(), 4u);
    const uint32_t port = controlPortOf(kBlend);
    EXPECT_EQ(events[0].kind, UiEvent::touch);
    EXPECT_TRUE(events[0].grabbed);
    float last = 50.0f;
    for (size_t i = 1; i <= 2; ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        EXPECT_EQ(events[i].kind, UiEvent::write);
        EXPECT_EQ(events[i].port, port);
        EXPECT_GT(events[i].value, last);  // up turns the knob up
        last = events[i].value;
    }
    EXPECT_EQ(events[3].kind, UiEvent::touch);
    EXPECT_EQ(events[3].port, port);
    EXPECT_FALSE(events[3].grabbed);
}

TEST(Lv2Ui, WithoutTouchTheHostStillGetsTheWrites)
{
    UiSession session(Offer{ .touch = false });
    ASSERT_NE(session.ui, nullptr);
    session.takeEvents();
    session.click(460, 410);
    const std::vector<UiEvent> events = session.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].port, controlPortOf(kRange));
    EXPECT_FLOAT_EQ(events[0].value, 1.0f);
}

TEST(Lv2Ui, AppearanceGoesToThePluginAndComesBackFromIt)
{
    UiSession session;
    ASSERT_NE(session.ui, nullptr);
    const Picture original = session.picture();
    session.takeEvents();

    // Pressing SILVER tells the plug-in, which keeps the appearance.
    session.click(800, 58);
    std::vector<UiEvent> events = session.takeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(appearanceIn(session, events[0]), 2);
    const Picture silver = session.picture();
    EXPECT_GT(changedPixels(original, silver, 300, 180, 520, 260), 1000);

    // What the plug-in says wins: a restored project in VINTAGE.
    const std::vector<uint8_t> vintage = panelNews(session, 1);
    session.atomEvent(kPortNotify, reinterpret_cast<const LV2_Atom*>(vintage.data()));
    const Picture shown = session.picture();
    EXPECT_GT(changedPixels(silver, shown, 300, 180, 520, 260), 1000);
    EXPECT_GT(changedPixels(original, shown, 300, 180, 520, 260), 1000);
    // Told back to ORIGINAL, the panel is the one it opened with.
    const std::vector<uint8_t> back = panelNews(session, 0);
    session.atomEvent(kPortNotify, reinterpret_cast<const LV2_Atom*>(back.data()));
    EXPECT_EQ(changedPixels(original, session.picture(), 0, 0, 899, 559), 0);
    EXPECT_TRUE(session.takeEvents().empty());  // news from the plug-in is not sent back to it
}

TEST(Lv2Ui, MeterAndKnobsFollowPortEvents)
{
    UiSession session;
    ASSERT_NE(session.ui, nullptr);
    session.takeEvents();
    session.portEvent(kPortPosition, 0.0f);
    const Picture low = session.picture();
    session.portEvent(kPortPosition, 1.0f);
    const Picture high = session.picture();
    // The meter's needle moves, and nothing else does.
    EXPECT_GT(changedPixels(low, high, 575, 405, 675, 460), 40);
    EXPECT_EQ(changedPixels(low, high, 0, 0, 899, 400), 0);

    // A control port's value turns its knob: CENTRE to 80 Hz.
    session.portEvent(controlPortOf(kCentre), 80.0f);
    const Picture turned = session.picture();
    EXPECT_GT(changedPixels(high, turned, 160, 230, 260, 330), 20);
    // Nothing of what the host says comes back to it as a write.
    EXPECT_TRUE(session.takeEvents().empty());
}

// Every control port, not one: a host's value on each turns, flips or lights
// that control where it is drawn. Each value is one the panel shows unlike
// the control's default; the enabled port at 0 is Bypass on.
TEST(Lv2Ui, EveryControlPortMovesItsControl)
{
    UiSession session;
    ASSERT_NE(session.ui, nullptr);
    session.takeEvents();
    const float values[kParameterCount] = {
        2.0f,    // Rate, Hz
        80.0f,   // Centre, Hz
        3.0f,    // Depth, octaves
        0.0f,    // Blend, %
        6.0f,    // Resonance, Q
        -24.0f,  // Input, dB
        -24.0f,  // Output, dB
        0.0f,    // enabled: bypassed
        2.0f,    // Waveform: falling saw
        0.0f,    // Mode: manual
        1.0f,    // Range: x10
    };
    for (int32_t parameter = 0; parameter < kParameterCount; ++parameter) {
        SCOPED_TRACE(kParameterInfo[parameter].name);
        const HitRegion* region = nullptr;
        for (const HitRegion& r : kHitRegions)
            if (r.target == parameter && (r.kind == ControlKind::Knob || r.kind == ControlKind::Selector || r.kind == ControlKind::Bypass))
                region = &r;
        ASSERT_NE(region, nullptr);
        const Picture before = session.picture();
        session.portEvent(controlPortOf(parameter), values[parameter]);
        const Picture after = session.picture();
        EXPECT_GT(changedPixels(before, after, region->left, region->top, region->right, region->bottom), 20);
    }
    EXPECT_TRUE(session.takeEvents().empty());
}

TEST(Lv2Ui, RefusesHostsThatOfferTooLittle)
{
    struct Case { const char* name; Offer offer; const char* pluginUri; };
    const Case cases[] = {
        { "no parent window", Offer{ .parent = false }, TAMAROK_LV2_URI },
        { "no URID map", Offer{ .map = false }, TAMAROK_LV2_URI },
        { "another plug-in", Offer{}, "urn:someone-else:plugin" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UiSession session(c.offer, c.pluginUri);
        EXPECT_EQ(session.ui, nullptr);
        EXPECT_TRUE(childrenOf(session.host.window).empty());
    }
}

TEST(Lv2Ui, OpensAtTheHostsScaleAndAsksToResizeForAnother)
{
    UiSession session(Offer{ .scaleFactor = 2.0f });
    ASSERT_NE(session.ui, nullptr);
    EXPECT_EQ(session.editorWidth(), 1800);
    EXPECT_EQ(session.resizedWidth, 1800);
    EXPECT_EQ(session.resizedHeight, 1120);
    session.takeEvents();
    // A control where it is drawn at 200%: RANGE.
    session.click(2 * 460, 2 * 410);
    std::vector<UiEvent> events = session.takeEvents();
    ASSERT_EQ(events.size(), 3u);
    expectEdit(events, 0, kRange, 1.0f);

    // The right-click menu's "150%": the host is asked, agrees, and the
    // window follows.
    chooseFromScaleMenu(session, 900, 500, 2, 2.0);
    EXPECT_EQ(session.resizedWidth, 1350);
    EXPECT_EQ(session.resizedHeight, 840);
    EXPECT_EQ(session.editorWidth(), 1350);

    // A host that refuses keeps the panel as it is.
    session.refuseResize = true;
    session.click(700, 400, Button3);
    session.serve(100);
    session.click(5, 5);  // outside the menu: closed, nothing chosen
    session.serve(100);
    EXPECT_EQ(session.editorWidth(), 1350);
}

// A reopened project before anything plays: the host restored the look and
// the controls but has not run the plug-in, or ran it and moved Centre
// since, and tells the UI a position that means nothing. With the instance
// at hand the panel opens in the restored look at once, its meter at
// Centre's place or where the instance last had the filter: the very panel
// a host without instance access shows once the plug-in has told it all.
TEST(Lv2Ui, OpensOnTheInstanceWithItsLookAndItsMeter)
{
    constexpr float kCentreAtThreeQuartersHz = 2529.822f;  // 80 Hz * 100^0.75
    constexpr float kCentreAtOneQuarterHz = 252.9822f;     // 80 Hz * 100^0.25
    struct Case {
        const char* name;
        bool ran;               // run in manual mode at a quarter of the scale, before Centre moved
        float meterPosition;    // where the meter must stand
    };
    const Case cases[] = {
        { "not run", false, 0.75f },
        { "run, then Centre moved while stopped", true, 0.25f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PluginBesideUi plugin;
        ASSERT_NE(plugin.handle, nullptr);
        plugin.restoreAppearance(1);  // VINTAGE
        plugin.controls[kMode] = 0.0f;
        if (c.ran) {
            plugin.controls[kCentre] = kCentreAtOneQuarterHz;
            plugin.activate();
            plugin.run(100);
            ASSERT_NEAR(plugin.position, 0.25f, 1e-6f);
        }
        plugin.controls[kCentre] = kCentreAtThreeQuartersHz;

        Picture shown;
        {
            UiSession session(Offer{ .instance = plugin.handle });
            ASSERT_NE(session.ui, nullptr);
            plugin.tellPorts(session, 0.0f);
            shown = session.picture();
            EXPECT_TRUE(session.takeEvents().empty()) << "the UI asked the plug-in for what it can read";
        }
        Picture told;
        Picture original;
        {
            UiSession session;
            ASSERT_NE(session.ui, nullptr);
            plugin.tellPorts(session, c.meterPosition);
            original = session.picture();
            const std::vector<uint8_t> vintage = panelNews(session, 1);
            session.atomEvent(kPortNotify, reinterpret_cast<const LV2_Atom*>(vintage.data()));
            told = session.picture();
        }
        EXPECT_EQ(changedPixels(told, shown, 0, 0, 899, 559), 0);
        EXPECT_GT(changedPixels(original, shown, 300, 180, 520, 260), 1000) << "the panel is not in the restored look";
    }
}

// A look chosen while the host runs nothing is the instance's at once, so
// the next saved state holds it; a look the host restores while the UI is
// open shows there.
TEST(Lv2Ui, ALookChosenWithoutARunIsInTheSavedState)
{
    PluginBesideUi plugin;
    ASSERT_NE(plugin.handle, nullptr);
    UiSession session(Offer{ .instance = plugin.handle });
    ASSERT_NE(session.ui, nullptr);
    const Picture original = session.picture();

    session.click(800, 58);  // SILVER
    EXPECT_EQ(plugin.savedAppearance(), 2);
    const Picture silver = session.picture();
    EXPECT_GT(changedPixels(original, silver, 300, 180, 520, 260), 1000);

    plugin.restoreAppearance(0);
    EXPECT_EQ(changedPixels(original, session.picture(), 0, 0, 899, 559), 0);
    EXPECT_TRUE(session.takeEvents().empty()) << "the look went out as a message as well";
}

// The zoom chosen in the panel lasts as long as the instance: a UI closed
// and opened again on it opens at that zoom, with the instance at hand or
// through the plug-in's messages once the host runs it.
TEST(Lv2Ui, TheZoomIsKeptAcrossAClosedAndReopenedUi)
{
    for (bool instanceAccess : { true, false }) {
        SCOPED_TRACE(instanceAccess ? "instance access" : "messages");
        PluginBesideUi plugin;
        ASSERT_NE(plugin.handle, nullptr);
        plugin.activate();
        const Offer offer{ .instance = instanceAccess ? plugin.handle : nullptr };
        // The host's round trip between UI and plug-in, where there is one.
        auto exchange = [&](UiSession& session) {
            if (instanceAccess) return;
            plugin.takeMessagesFrom(session);
            plugin.run();
            plugin.giveNewsTo(session);
            session.serve(100);
        };
        {
            UiSession session(offer);
            ASSERT_NE(session.ui, nullptr);
            exchange(session);
            ASSERT_EQ(session.editorWidth(), 900);
            chooseFromScaleMenu(session, 700, 400, 2, 1.0);  // 150%
            ASSERT_EQ(session.editorWidth(), 1350);
            exchange(session);
        }
        UiSession reopened(offer);
        ASSERT_NE(reopened.ui, nullptr);
        exchange(reopened);
        EXPECT_EQ(reopened.editorWidth(), 1350);
        EXPECT_EQ(reopened.resizedWidth, 1350);
        EXPECT_EQ(reopened.resizedHeight, 840);
    }
}
