// What the LV2 plug-in keeps beyond its ports, the appearance and the
// program, saved and restored through liblilv as hosts do, set by the UI's
// panel messages, and checked when it comes back.

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/patch/patch.h>

#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "plugin/Programs.h"
#include "tests/lv2/Lv2TestHost.h"

namespace {

// The saved integer under `uri`, when it is one.
std::optional<int32_t> savedInt(const SavedValues& values, const char* uri)
{
    Lv2Host& host = lv2Host();
    const auto found = values.find(host.urid(uri));
    if (found == values.end() || found->second.type != host.urid(LV2_ATOM__Int) ||
        found->second.bytes.size() != sizeof(int32_t))
        return std::nullopt;
    int32_t value = 0;
    std::memcpy(&value, found->second.bytes.data(), sizeof value);
    return value;
}

std::optional<int32_t> appearanceOf(const Lv2Instance& lv2)
{
    return savedInt(lv2.saveDirectly(), kAppearanceUri);
}

std::optional<int32_t> programOf(const Lv2Instance& lv2)
{
    return savedInt(lv2.saveDirectly(), kProgramUri);
}

class Lv2State : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(lv2Host().plugin, nullptr) << lv2Host().loadError; }

    // Runs one short block on silence: messages queued on the control port
    // are read, and the notify port is written.
    static void runBlock(Lv2Instance& lv2)
    {
        float silence[64] = {};
        float out[2][64];
        lv2.run(silence, silence, out[0], out[1], 64);
    }

    static void restorePreset(Lv2Instance& lv2, int32_t program)
    {
        LilvState* preset = loadPreset(kProgramNames[program]);
        ASSERT_NE(preset, nullptr) << "no preset " << kProgramNames[program];
        lv2.restoreThroughLilv(preset);
        lilv_state_free(preset);
    }
};

// A state saved by lilv, written out as Turtle and read back, restored into
// a new instance and saved again is the same state; the new instance has the
// old one's controls, appearance and program, and tells its UI the appearance.
TEST_F(Lv2State, RoundTripsThroughLilvAndItsTurtle)
{
    Lv2Host& host = lv2Host();
    Lv2Instance saved(48000.0);
    ASSERT_NE(saved.instance, nullptr);
    restorePreset(saved, 2);
    saved.control(kCentre) = 1234.5f;
    saved.activate();
    saved.sendAppearance(2);
    runBlock(saved);
    ASSERT_EQ(appearanceOf(saved), 2);
    ASSERT_EQ(programOf(saved), 2);

    LilvState* state = saved.saveThroughLilv();
    ASSERT_NE(state, nullptr);
    char* turtle = lilv_state_to_string(host.world, &host.map, &host.unmap, state, "urn:tamarok84:test#state", nullptr);
    ASSERT_NE(turtle, nullptr);
    LilvState* reread = lilv_state_new_from_string(host.world, &host.map, turtle);
    ASSERT_NE(reread, nullptr) << turtle;
    EXPECT_TRUE(lilv_state_equals(state, reread)) << turtle;

    // Restored into a running instance that has told its UI the appearance
    // once already: it tells it again.
    Lv2Instance restored(48000.0);
    ASSERT_NE(restored.instance, nullptr);
    restored.activate();
    runBlock(restored);
    restored.appearancesHeard.clear();
    restored.restoreThroughLilv(reread);
    runBlock(restored);
    EXPECT_EQ(restored.controls, saved.controls);
    EXPECT_EQ(appearanceOf(restored), 2);
    EXPECT_EQ(programOf(restored), 2);
    EXPECT_EQ(restored.appearancesHeard, std::vector<int32_t>{ 2 });
    LilvState* again = restored.saveThroughLilv();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(lilv_state_equals(state, again));

    lilv_state_free(again);
    lilv_state_free(reread);
    lilv_free(turtle);
    lilv_state_free(state);
}

// A factory preset names its program and leaves the appearance as it was.
TEST_F(Lv2State, PresetsSetTheirProgramAndKeepTheAppearance)
{
    for (int32_t program = 0; program < kProgramCount; ++program) {
        SCOPED_TRACE(kProgramNames[program]);
        Lv2Instance lv2(44100.0);
        ASSERT_NE(lv2.instance, nullptr);
        lv2.activate();
        lv2.sendAppearance(1);
        runBlock(lv2);
        restorePreset(lv2, program == 0 ? 1 : 0);  // somewhere else first, so the program changes
        restorePreset(lv2, program);
        EXPECT_EQ(programOf(lv2), program);
        EXPECT_EQ(appearanceOf(lv2), 1);
    }
}

struct Saved {
    const char* key;  // a URI, or null for nothing saved
    const char* type;
    int64_t value;
    uint32_t size;
};

struct SavedPair {
    Saved appearance;
    Saved program;
};

const void* retrieveFromPair(LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
{
    const auto& pair = *static_cast<const SavedPair*>(handle);
    Lv2Host& host = lv2Host();
    for (const Saved* saved : { &pair.appearance, &pair.program }) {
        if (saved->key == nullptr || host.urid(saved->key) != key) continue;
        *size = saved->size;
        *type = host.urid(saved->type);
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return &saved->value;  // little-endian: an int32 reads the low half
    }
    return nullptr;
}

// Restored through the state interface with the host's own retrieve
// function: a damaged value anywhere refuses the whole restore and changes
// nothing; whatever is absent keeps its value.
TEST_F(Lv2State, RestoreTakesAllOrNothing)
{
    constexpr int32_t kAppearanceBefore = 1;
    constexpr int32_t kProgramBefore = 3;
    const Saved noAppearance = { nullptr, LV2_ATOM__Int, 0, 4 };
    const Saved noProgram = { nullptr, LV2_ATOM__Int, 0, 4 };
    auto appearance = [](int64_t value, const char* type = LV2_ATOM__Int, uint32_t size = 4) {
        return Saved{ kAppearanceUri, type, value, size };
    };
    auto program = [](int64_t value, const char* type = LV2_ATOM__Int, uint32_t size = 4) {
        return Saved{ kProgramUri, type, value, size };
    };
    struct Outcome {
        bool taken;
        int32_t appearance;
        int32_t program;
    };
    const Outcome refused = { false, kAppearanceBefore, kProgramBefore };
    auto taken = [](int32_t appearance, int32_t program) { return Outcome{ true, appearance, program }; };
    struct Case {
        const char* name;
        SavedPair saved;
        Outcome outcome;
    };
    const Case cases[] = {
        { "both valid", { appearance(2), program(0) }, taken(2, 0) },
        { "both at their ends", { appearance(0), program(4) }, taken(0, 4) },
        { "program alone", { noAppearance, program(4) }, taken(kAppearanceBefore, 4) },
        { "appearance alone", { appearance(0), noProgram }, taken(0, kProgramBefore) },
        { "nothing", { noAppearance, noProgram }, taken(kAppearanceBefore, kProgramBefore) },
        { "appearance 3", { appearance(3), program(0) }, refused },
        { "appearance -1", { appearance(-1), program(0) }, refused },
        { "appearance a long", { appearance(2, LV2_ATOM__Long, 8), program(0) }, refused },
        { "appearance a float", { appearance(0x3f800000, LV2_ATOM__Float), program(0) }, refused },
        { "appearance of 2 bytes", { appearance(2, LV2_ATOM__Int, 2), program(0) }, refused },
        { "program 5", { appearance(2), program(5) }, refused },
        { "program -1", { appearance(2), program(-1) }, refused },
        { "program a bool", { appearance(2), program(1, LV2_ATOM__Bool) }, refused },
        { "program of 8 bytes", { noAppearance, program(1, LV2_ATOM__Int, 8) }, refused },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lv2Instance lv2(44100.0);
        ASSERT_NE(lv2.instance, nullptr);
        const LV2_State_Interface* state = lv2.stateInterface();
        ASSERT_NE(state, nullptr);
        const SavedPair before = { appearance(kAppearanceBefore), program(kProgramBefore) };
        LV2_Handle handle = lilv_instance_get_handle(lv2.instance);
        ASSERT_EQ(state->restore(handle, retrieveFromPair, const_cast<SavedPair*>(&before), 0, lv2Host().features),
                  LV2_STATE_SUCCESS);
        const LV2_State_Status status =
            state->restore(handle, retrieveFromPair, const_cast<SavedPair*>(&c.saved), 0, lv2Host().features);
        EXPECT_EQ(status == LV2_STATE_SUCCESS, c.outcome.taken) << "status " << status;
        EXPECT_EQ(appearanceOf(lv2), c.outcome.appearance);
        EXPECT_EQ(programOf(lv2), c.outcome.program);
    }
}

// The UI's panel messages on the control port, and what the plug-in tells
// it on the notify port. Only a Panel with a look of 0 to 2 or a zoom of 0
// (follow the display) or 1 to 3 changes anything; the look is saved, the
// zoom only kept, so the saved state keeps its two keys.
TEST_F(Lv2State, PanelMessagesSetAndReportTheLookAndTheZoom)
{
    Lv2Host& host = lv2Host();
    const LV2_URID panel = host.urid(kPanelUri);
    const LV2_URID request = host.urid(kPanelRequestUri);
    const LV2_URID appearance = host.urid(kAppearanceUri);
    const LV2_URID zoom = host.urid(kZoomUri);
    const LV2_URID atomInt = host.urid(LV2_ATOM__Int);
    const LV2_URID atomDouble = host.urid(LV2_ATOM__Double);
    const LV2_Atom_Int two = { { 4, atomInt }, 2 };
    const LV2_Atom_Int three = { { 4, atomInt }, 3 };
    const LV2_Atom_Int minusOne = { { 4, atomInt }, -1 };
    const LV2_Atom_Float floatTwo = { { 4, host.urid(LV2_ATOM__Float) }, 2.0f };
    const LV2_Atom_Long longTwo = { { 8, host.urid(LV2_ATOM__Long) }, 2 };
    const LV2_Atom_Double zoom150 = { { 8, atomDouble }, 1.5 };
    const LV2_Atom_Double zoom300 = { { 8, atomDouble }, 3.0 };
    const LV2_Atom_Double follow = { { 8, atomDouble }, 0.0 };
    const LV2_Atom_Double zoomHalf = { { 8, atomDouble }, 0.5 };
    const LV2_Atom_Double zoom4 = { { 8, atomDouble }, 4.0 };
    const LV2_Atom_Double zoomNan = { { 8, atomDouble }, std::numeric_limits<double>::quiet_NaN() };
    const LV2_Atom_Float floatZoom = { { 4, host.urid(LV2_ATOM__Float) }, 1.5f };
    const LV2_Atom_URID lookProperty = { { 4, host.urid(LV2_ATOM__URID) }, appearance };
    struct Message {
        LV2_URID otype;
        std::vector<Lv2Instance::Property> properties;
        uint32_t declaredBytes = 0;  // not 0: the object says it holds this many, and keeps only those
        int64_t frames = 0;
    };
    const Message askForPanel = { request, {} };
    // After a damaged Panel, an event whose first bytes read as the look 2
    // to a reader that goes past the Panel's end: its frame time, and for a
    // property header there, its own size too.
    const LV2_URID other = host.urid(kProgramUri);
    const Message lookInTheFrameTime = { other, {}, 0, 2 };
    const Message lookHeaderInTheFrameTime = { other, {}, 2, (int64_t{ atomInt } << 32) | int64_t{ sizeof(int32_t) } };
    const LV2_Atom emptyChunk = { 0, host.urid(LV2_ATOM__Chunk) };
    constexpr uint32_t kRoom = Lv2Instance::kAtomBufferBytes;
    struct Case {
        const char* name;
        std::vector<Message> messages;
        uint32_t notifyCapacity;
        int32_t appearanceAfter;
        double zoomAfter;
        bool answered;  // a Panel with both settings comes back in the same run
    };
    const Case cases[] = {
        { "look 2", { { panel, { { appearance, &two.atom } } } }, kRoom, 2, 0.0, false },
        { "zoom 1.5", { { panel, { { zoom, &zoom150.atom } } } }, kRoom, 0, 1.5, false },
        { "look and zoom in one", { { panel, { { appearance, &two.atom }, { zoom, &zoom300.atom } } } }, kRoom, 2, 3.0, false },
        { "zoom 1.5, then follow the display", { { panel, { { zoom, &zoom150.atom } } }, { panel, { { zoom, &follow.atom } } } },
          kRoom, 0, 0.0, false },
        { "request", { askForPanel }, kRoom, 0, 0.0, true },
        { "look 2 and zoom 1.5, then a request",
          { { panel, { { appearance, &two.atom } } }, { panel, { { zoom, &zoom150.atom } } }, askForPanel },
          kRoom, 2, 1.5, true },
        // A bad value is passed over; a good one beside it is taken.
        { "look 3", { { panel, { { appearance, &three.atom } } } }, kRoom, 0, 0.0, false },
        { "look -1", { { panel, { { appearance, &minusOne.atom } } } }, kRoom, 0, 0.0, false },
        { "look 2 as a float", { { panel, { { appearance, &floatTwo.atom } } } }, kRoom, 0, 0.0, false },
        { "look 2 as a long", { { panel, { { appearance, &longTwo.atom } } } }, kRoom, 0, 0.0, false },
        { "zoom 0.5", { { panel, { { zoom, &zoomHalf.atom } } } }, kRoom, 0, 0.0, false },
        { "zoom 4", { { panel, { { zoom, &zoom4.atom } } } }, kRoom, 0, 0.0, false },
        { "zoom NaN", { { panel, { { zoom, &zoomNan.atom } } } }, kRoom, 0, 0.0, false },
        { "zoom 1.5 as a float", { { panel, { { zoom, &floatZoom.atom } } } }, kRoom, 0, 0.0, false },
        { "look 3 beside zoom 1.5", { { panel, { { appearance, &three.atom }, { zoom, &zoom150.atom } } } }, kRoom, 0, 1.5, false },
        { "an empty Panel", { { panel, {} } }, kRoom, 0, 0.0, false },
        { "the look under another type", { { host.urid(kProgramUri), { { appearance, &two.atom } } } }, kRoom, 0, 0.0, false },
        // The patch message the UI once sent: hosts read those, so it is no longer spoken.
        { "patch:Set of the look",
          { { host.urid(LV2_PATCH__Set),
              { { host.urid(LV2_PATCH__property), &lookProperty.atom }, { host.urid(LV2_PATCH__value), &two.atom } } } },
          kRoom, 0, 0.0, false },
        // A property whose value or header reaches past its object ends the
        // object: nothing past it is read. The second is FuzzLv2Messages' find.
        { "the look's value past its Panel", { { panel, { { appearance, &two.atom } }, 24 }, lookInTheFrameTime },
          kRoom, 0, 0.0, false },
        { "the look's header past its Panel",
          { { panel, { { other, &emptyChunk }, { appearance, &two.atom } }, 32 }, lookHeaderInTheFrameTime },
          kRoom, 0, 0.0, false },
        // Room for an empty sequence, not for the answer: it waits for the next run.
        { "request, with no room to answer", { askForPanel }, 40, 0, 0.0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lv2Instance lv2(44100.0);
        ASSERT_NE(lv2.instance, nullptr);
        lv2.activate();
        runBlock(lv2);  // a new instance tells its UI the look and the zoom at once
        ASSERT_EQ(lv2.appearancesHeard, std::vector<int32_t>{ 0 });
        ASSERT_EQ(lv2.zoomsHeard, std::vector<double>{ 0.0 });
        lv2.appearancesHeard.clear();
        lv2.zoomsHeard.clear();

        for (const Message& m : c.messages) lv2.queueObject(m.otype, m.properties, m.declaredBytes, m.frames);
        lv2.notifyCapacity = c.notifyCapacity;
        runBlock(lv2);
        EXPECT_EQ(lv2.appearancesHeard, c.answered ? std::vector<int32_t>{ c.appearanceAfter } : std::vector<int32_t>{});
        EXPECT_EQ(lv2.zoomsHeard, c.answered ? std::vector<double>{ c.zoomAfter } : std::vector<double>{});
        const SavedValues saved = lv2.saveDirectly();
        EXPECT_EQ(savedInt(saved, kAppearanceUri), c.appearanceAfter);
        EXPECT_EQ(saved.size(), 2u) << "the saved state holds more than the look and the program";

        // Asked again (or, without room before, simply given room), the
        // plug-in tells what it holds now.
        lv2.appearancesHeard.clear();
        lv2.zoomsHeard.clear();
        lv2.notifyCapacity = kRoom;
        if (c.notifyCapacity == kRoom) lv2.askForPanel();
        runBlock(lv2);
        EXPECT_EQ(lv2.appearancesHeard, std::vector<int32_t>{ c.appearanceAfter }) << "the answer did not follow";
        EXPECT_EQ(lv2.zoomsHeard, std::vector<double>{ c.zoomAfter });
    }
}

// A control sequence held in a buffer of exactly its declared size, whose
// last event reaches past that size: into its header by 1 to 15 bytes, or
// into its body. Only the events wholly inside are read; a reader that
// trusts the last one reads past the host's buffer (which AddressSanitizer
// reports in the sanitizer build) and takes its look.
TEST_F(Lv2State, ASequenceWhoseLastEventReachesPastItsEndIsReadNoFurther)
{
    // Two Panel messages, the looks 1 then 2, as the host queues them.
    Lv2Instance source(44100.0);
    ASSERT_NE(source.instance, nullptr);
    source.sendAppearance(1);
    source.sendAppearance(2);
    const auto* queued = reinterpret_cast<const LV2_Atom_Sequence*>(source.controlBuffer);
    const auto* first = lv2_atom_sequence_begin(&queued->body);
    const uint32_t secondAt = static_cast<uint32_t>(sizeof(LV2_Atom_Sequence_Body) + sizeof(LV2_Atom_Event) +
                                                    lv2_atom_pad_size(first->body.size));
    const uint32_t whole = queued->atom.size;
    ASSERT_GT(whole, secondAt + sizeof(LV2_Atom_Event));

    std::vector<uint32_t> cuts;
    for (uint32_t over = 1; over < sizeof(LV2_Atom_Event); ++over) cuts.push_back(secondAt + over);  // inside its header
    for (uint32_t size = secondAt + sizeof(LV2_Atom_Event); size < whole; size += 4) cuts.push_back(size);  // inside its body
    cuts.push_back(whole);
    for (const uint32_t declared : cuts) {
        SCOPED_TRACE(testing::Message() << "declared " << declared << " of " << whole << " bytes");
        Lv2Instance lv2(44100.0);
        ASSERT_NE(lv2.instance, nullptr);
        lv2.activate();
        std::vector<uint8_t> exact(sizeof(LV2_Atom) + declared);
        std::memcpy(exact.data(), queued, exact.size());
        reinterpret_cast<LV2_Atom*>(exact.data())->size = declared;
        lilv_instance_connect_port(lv2.instance, lv2Host().controlMessagePort, exact.data());
        float silence[64] = {};
        float out[2][64];
        lv2.connectAudio(silence, silence, out[0], out[1]);
        lilv_instance_run(lv2.instance, 64);
        lilv_instance_connect_port(lv2.instance, lv2Host().controlMessagePort, lv2.controlBuffer);
        EXPECT_EQ(appearanceOf(lv2), declared == whole ? 2 : 1);
    }
}

}  // namespace
