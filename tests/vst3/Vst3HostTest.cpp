// The VST3 module through its real entry point, driven as a host drives it,
// beside the VST2 library it must agree with: the factory, the parameter
// table, texts, programs and the saved state.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plugin/Parameters.h"
#include "plugin/Programs.h"
#include "plugin/StateChunk.h"
#include "plugin/ProductVersion.h"
#include "tests/support/Vst2Reference.h"
#include "tests/vst3/Vst2ProjectBytes.h"
#include "tests/vst3/Vst3TestHost.h"

namespace {

constexpr ParamID kProgramParam = 0x5072676D;  // 'Prgm', fixed forever

std::u16string wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

std::string valueText(const Vst3TestInstance& plugin, ParamID id, double value)
{
    String128 text{};
    EXPECT_EQ(plugin.e().getParamStringByValue(plugin.controller, id, value, text), kResultOk);
    return narrow(text);
}

bool readText(const Vst3TestInstance& plugin, ParamID id, const std::string& text, double& value)
{
    std::u16string w = wide(text);
    return plugin.e().getParamValueByString(plugin.controller, id, w.data(), value) == kResultOk;
}

// The VST2 project state a host hands the replacing VST3.
std::vector<unsigned char> replacedVst2State(const std::vector<unsigned char>& chunk, bool withHeader, int32_t bypass)
{
    return vst2ProjectBytes(chunk, { withHeader, 8, bypass });
}

std::vector<unsigned char> chunkOf(const StateChunk& state)
{
    unsigned char bytes[kStateChunkBytes];
    writeStateChunk(state, bytes);
    return std::vector<unsigned char>(bytes, bytes + kStateChunkBytes);
}

// A state unlike a fresh instance's in every part: program, values and look.
StateChunk unusualState()
{
    StateChunk state;
    state.program = 3;
    state.values = kFactoryPrograms[4];
    state.values[kCentre] = 0.125;
    state.values[kBypass] = 1.0;
    state.appearance = 2;
    return state;
}

}  // namespace

TEST(Vst3Module, LoadsFromTheBundleWithItsEntryPoints)
{
    ASSERT_NE(vst3Module().factory, nullptr) << vst3ModulePath() << ": " << vst3Module().error;
    const bool windows = kVst3ComCompatible;
    for (const char* name : { windows ? "InitDll" : "ModuleEntry", windows ? "ExitDll" : "ModuleExit" }) {
        SCOPED_TRACE(name);
        const auto entry = reinterpret_cast<bool (*)(...)>(vst3ModuleSymbol(name));
        ASSERT_NE(entry, nullptr);
    }
    EXPECT_TRUE(reinterpret_cast<bool (*)()>(vst3ModuleSymbol(windows ? "InitDll" : "ModuleExit"))());
}

TEST(Vst3Factory, DescribesOneAudioModuleClass)
{
    FUnknown* factory = vst3Module().factory;
    ASSERT_NE(factory, nullptr) << vst3Module().error;
    const auto& f = vtableOf<IPluginFactory3Vtbl>(factory);
    PFactoryInfo info{};
    ASSERT_EQ(f.getFactoryInfo(factory, &info), kResultOk);
    EXPECT_STREQ(info.vendor, "Tamarok84 DSP");
    EXPECT_EQ(info.flags, kFactoryFlagsUnicode);
    ASSERT_EQ(f.countClasses(factory), 1);

    PClassInfo2 info2{};
    ASSERT_EQ(f.getClassInfo2(factory, 0, &info2), kResultOk);
    EXPECT_STREQ(info2.category, "Audio Module Class");
    EXPECT_STREQ(info2.name, "Tamarok84");
    EXPECT_STREQ(info2.subCategories, "Fx|Filter");
    EXPECT_STREQ(info2.vendor, "Tamarok84 DSP");
    EXPECT_STREQ(info2.version, TAMAROK_VERSION_TEXT);
    EXPECT_EQ(std::string(info2.sdkVersion).rfind("VST 3", 0), 0u);
    EXPECT_EQ(info2.cardinality, kManyInstances);

    PClassInfo info1{};
    PClassInfoW infoW{};
    ASSERT_EQ(f.getClassInfo(factory, 0, &info1), kResultOk);
    ASSERT_EQ(f.getClassInfoUnicode(factory, 0, &infoW), kResultOk);
    EXPECT_EQ(std::memcmp(&info1.cid, &info2.cid, 16), 0);
    EXPECT_EQ(std::memcmp(&infoW.cid, &info2.cid, 16), 0);
    EXPECT_EQ(narrow(infoW.name), "Tamarok84");
    EXPECT_EQ(narrow(infoW.vendor), "Tamarok84 DSP");
    EXPECT_EQ(narrow(infoW.version), TAMAROK_VERSION_TEXT);

    for (int32_t index : { -1, 1, 100 }) {
        SCOPED_TRACE(index);
        EXPECT_NE(f.getClassInfo(factory, index, &info1), kResultOk);
        EXPECT_NE(f.getClassInfo2(factory, index, &info2), kResultOk);
        EXPECT_NE(f.getClassInfoUnicode(factory, index, &infoW), kResultOk);
    }
}

// Worked out by hand from "VST", 'TMK2' and "tamarok84": 56 53 54 | 54 4D 4B
// 32 | 74 61 6D 61 72 6F 6B 38 34. Windows keeps the first word and the
// halves of the second least significant byte first, as a GUID does.
TEST(Vst3Factory, ClassIdIsTheOneHostsDeriveFromTheVst2Plugin)
{
    FUnknown* factory = vst3Module().factory;
    ASSERT_NE(factory, nullptr) << vst3Module().error;
    PClassInfo info{};
    ASSERT_EQ(vtableOf<IPluginFactory3Vtbl>(factory).getClassInfo(factory, 0, &info), kResultOk);
    const unsigned char plain[16] = { 0x56, 0x53, 0x54, 0x54, 0x4D, 0x4B, 0x32, 0x74,
                                      0x61, 0x6D, 0x61, 0x72, 0x6F, 0x6B, 0x38, 0x34 };
    const unsigned char guid[16] = { 0x54, 0x54, 0x53, 0x56, 0x4B, 0x4D, 0x74, 0x32,
                                     0x61, 0x6D, 0x61, 0x72, 0x6F, 0x6B, 0x38, 0x34 };
    EXPECT_EQ(std::memcmp(info.cid.bytes, kVst3ComCompatible ? guid : plain, 16), 0);
}

TEST(Vst3Factory, RefusesUnknownClassesAndInterfaces)
{
    FUnknown* factory = vst3Module().factory;
    ASSERT_NE(factory, nullptr) << vst3Module().error;
    const auto& f = vtableOf<IPluginFactory3Vtbl>(factory);
    PClassInfo info{};
    ASSERT_EQ(f.getClassInfo(factory, 0, &info), kResultOk);
    Vst3Uid other = info.cid;
    other.bytes[15] ^= 1;
    void* object = &info;
    EXPECT_NE(f.createInstance(factory, reinterpret_cast<const char*>(&other), reinterpret_cast<const char*>(&kIComponentIid), &object), kResultOk);
    EXPECT_EQ(object, nullptr);
    object = &info;
    EXPECT_NE(f.createInstance(factory, reinterpret_cast<const char*>(&info.cid), reinterpret_cast<const char*>(&kIPlugViewIid), &object), kResultOk);
    EXPECT_EQ(object, nullptr);
    // Every interface of an instance answers for all of them.
    Vst3TestInstance plugin;
    ASSERT_NE(plugin.component, nullptr);
    for (void* from : { plugin.component, plugin.processor, plugin.controller, plugin.unitInfo }) {
        ASSERT_NE(from, nullptr);
        void* found = nullptr;
        ASSERT_EQ(vtableOf<FUnknownVtbl>(from).queryInterface(from, kIEditControllerIid, &found), kResultOk);
        EXPECT_EQ(found, plugin.controller);
        vtableOf<FUnknownVtbl>(found).release(found);
        EXPECT_EQ(vtableOf<FUnknownVtbl>(from).queryInterface(from, kIPlugFrameIid, &found), kNoInterface);
        EXPECT_EQ(found, nullptr);
    }
}

TEST(Vst3Parameters, TableMatchesTheVst2Plugin)
{
    Vst3TestInstance plugin;
    Vst2Reference vst2;
    ASSERT_NE(plugin.controller, nullptr);
    ASSERT_NE(vst2.effect, nullptr) << pluginLoadError();
    ASSERT_EQ(plugin.e().getParameterCount(plugin.controller), vst2.effect->numParams + 1);
    for (int32_t i = 0; i < vst2.effect->numParams; ++i) {
        SCOPED_TRACE(kParameterInfo[i].name);
        ParameterInfo3 info{};
        ASSERT_EQ(plugin.e().getParameterInfo(plugin.controller, i, info), kResultOk);
        char vst2Name[kVstMaxParamStrLen] = {};
        char vst2Label[kVstMaxParamStrLen] = {};
        vst2.dispatch(effGetParamName, i, 0, vst2Name);
        vst2.dispatch(effGetParamLabel, i, 0, vst2Label);
        EXPECT_EQ(info.id, static_cast<ParamID>(i));
        EXPECT_EQ(narrow(info.title), kParameterInfo[i].name);
        EXPECT_EQ(narrow(info.title).rfind(vst2Name, 0), 0u);
        EXPECT_EQ(narrow(info.shortTitle), vst2Name);
        EXPECT_EQ(narrow(info.units), vst2Label);
        EXPECT_EQ(static_cast<float>(info.defaultNormalizedValue), vst2.effect->getParameter(vst2.effect, i));
        EXPECT_EQ(plugin.e().getParamNormalized(plugin.controller, info.id), info.defaultNormalizedValue);
        EXPECT_EQ(info.unitId, kRootUnitId);
        EXPECT_NE(info.flags & kCanAutomate, 0);
        EXPECT_EQ(info.flags & kIsBypass, i == kBypass ? kIsBypass : 0);
        EXPECT_EQ(info.flags & kIsProgramChange, 0);
    }
    const struct {
        int32_t index;
        int32_t steps;
    } switches[] = { { kBypass, 1 }, { kWaveform, 2 }, { kMode, 1 }, { kRange, 1 }, { kRate, 0 }, { kCentre, 0 } };
    for (const auto& s : switches) {
        ParameterInfo3 info{};
        plugin.e().getParameterInfo(plugin.controller, s.index, info);
        EXPECT_EQ(info.stepCount, s.steps) << kParameterInfo[s.index].name;
    }
    ParameterInfo3 program{};
    ASSERT_EQ(plugin.e().getParameterInfo(plugin.controller, kParameterCount, program), kResultOk);
    EXPECT_EQ(program.id, kProgramParam);
    EXPECT_EQ(program.stepCount, kProgramCount - 1);
    EXPECT_NE(program.flags & kIsProgramChange, 0);
    for (int32_t index : { -1, kParameterCount + 1 }) EXPECT_NE(plugin.e().getParameterInfo(plugin.controller, index, program), kResultOk);
}

TEST(Vst3Parameters, TextsAreThePanelsReadoutsAndTheSwitchWords)
{
    Vst3TestInstance plugin;
    ASSERT_NE(plugin.controller, nullptr);
    struct Case {
        ParamID id;
        double value;
        const char* text;
    };
    const Case cases[] = {
        { kRate, 0.62, "0.49" },          { kRate, 0.0, "0.05" },          { kRate, 1.0, "2.00" },
        { kCentre, 0.5, "800.00" },       { kCentre, 1.0, "8000.00" },     { kDepth, 0.4, "1.20" },
        { kBlend, 0.65, "65.00" },        { kResonance, 0.27, "1.99" },    { kInput, 0.6666666666666666, "0.00" },
        { kOutput, 0.0, "-24.00" },       { kOutput, 1.0, "6.00" },        { kBypass, 0.0, "Off" },
        { kBypass, 1.0, "On" },           { kWaveform, 0.0, "Triangle" },  { kWaveform, 0.5, "Rising saw" },
        { kWaveform, 1.0, "Falling saw" }, { kMode, 0.0, "Manual" },       { kMode, 1.0, "LFO" },
        { kRange, 0.0, "x1" },            { kRange, 1.0, "x10" },          { kProgramParam, 0.0, "Sweep" },
        { kProgramParam, 0.75, "Rise" },  { kProgramParam, 1.0, "Fall" },  { kCentre, 2.0, "8000.00" },
        { kCentre, std::nan(""), "80.00" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id=" << c.id << " value=" << c.value);
        EXPECT_EQ(valueText(plugin, c.id, c.value), c.text);
    }
    String128 text{};
    EXPECT_NE(plugin.e().getParamStringByValue(plugin.controller, 999, 0.5, text), kResultOk);
}

TEST(Vst3Parameters, TextsReadBackAsTheVst2PluginReadsNumbers)
{
    Vst3TestInstance plugin;
    Vst2Reference vst2;
    ASSERT_NE(plugin.controller, nullptr);
    ASSERT_NE(vst2.effect, nullptr) << pluginLoadError();
    // Every text the plug-in writes reads back to a value it writes the same.
    for (int32_t i = 0; i < kParameterCount; ++i) {
        for (int step = 0; step <= 20; ++step) {
            const double value = step / 20.0;
            SCOPED_TRACE(testing::Message() << kParameterInfo[i].name << " " << value);
            const std::string text = valueText(plugin, static_cast<ParamID>(i), value);
            double read = -1.0;
            ASSERT_TRUE(readText(plugin, static_cast<ParamID>(i), text, read)) << text;
            EXPECT_EQ(valueText(plugin, static_cast<ParamID>(i), read), text);
        }
    }
    // Numbers in plain units, the unit after them or not, read as
    // effString2Parameter reads them; words in any case.
    struct Case {
        int32_t index;
        const char* text;
        const char* vst2Text;  // what the VST2 plug-in reads to the same value
    };
    const Case cases[] = {
        { kCentre, "440", "440" },     { kCentre, "440 Hz", "440" },    { kCentre, "20", "20" },
        { kRate, "1.5", "1.5" },       { kBlend, "100000", "100000" },  { kOutput, "-3.5 dB", "-3.5" },
        { kWaveform, "2", "2" },       { kWaveform, "falling SAW", "2" }, { kMode, " manual ", "0" },
        { kBypass, "On", "1" },        { kRange, "X10", "1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double read = -1.0;
        ASSERT_TRUE(readText(plugin, static_cast<ParamID>(c.index), c.text, read));
        ASSERT_EQ(vst2.dispatch(effString2Parameter, c.index, 0, const_cast<char*>(c.vst2Text)), 1);
        EXPECT_EQ(static_cast<float>(read), vst2.effect->getParameter(vst2.effect, c.index));
    }
    for (const char* bad : { "", "Hz", "abc", "nan", "inf", "-inf" }) {
        SCOPED_TRACE(bad);
        double read = 0.25;
        EXPECT_FALSE(readText(plugin, kCentre, bad, read));
        EXPECT_EQ(read, 0.25);
    }
    double read = 0.0;
    EXPECT_TRUE(readText(plugin, kProgramParam, "Pedal", read));
    EXPECT_EQ(read, 0.25);
    EXPECT_FALSE(readText(plugin, kProgramParam, "Wah", read));
    EXPECT_NE(plugin.e().getParamValueByString(plugin.controller, kCentre, nullptr, read), kResultOk);
    EXPECT_NE(plugin.e().getParamValueByString(plugin.controller, 999, wide("1").data(), read), kResultOk);
}

TEST(Vst3Parameters, PlainValuesAreUnitsAndPositions)
{
    Vst3TestInstance plugin;
    ASSERT_NE(plugin.controller, nullptr);
    struct Case {
        ParamID id;
        double normalized;
        double plain;
    };
    const Case cases[] = {
        { kCentre, 0.5, 800.0 }, { kBlend, 0.25, 25.0 }, { kWaveform, 0.5, 1.0 }, { kWaveform, 1.0, 2.0 },
        { kMode, 1.0, 1.0 },     { kProgramParam, 0.75, 3.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.normalized);
        EXPECT_NEAR(plugin.e().normalizedParamToPlain(plugin.controller, c.id, c.normalized), c.plain, 1e-9);
        EXPECT_NEAR(plugin.e().plainParamToNormalized(plugin.controller, c.id, c.plain), c.normalized, 1e-12);
    }
}

TEST(Vst3Parameters, UnknownIdsAndNanAreHarmless)
{
    Vst3TestInstance plugin;
    Vst2Reference vst2;
    ASSERT_NE(plugin.controller, nullptr);
    ASSERT_NE(vst2.effect, nullptr) << pluginLoadError();
    EXPECT_EQ(plugin.e().getParamNormalized(plugin.controller, 999), 0.0);
    EXPECT_NE(plugin.e().setParamNormalized(plugin.controller, 999, 0.5), kResultOk);
    EXPECT_NE(plugin.e().setParamNormalized(plugin.controller, kParameterCount, 0.5), kResultOk);
    // NaN, infinities and values out of range are stored as the VST2
    // plug-in stores them.
    const struct {
        int32_t index;
        double value;
    } writes[] = { { kCentre, std::nan("") }, { kRate, 7.0 }, { kDepth, -1.0 }, { kWaveform, 0.4 }, { kBypass, 0.5 } };
    for (const auto& w : writes) {
        EXPECT_EQ(plugin.e().setParamNormalized(plugin.controller, static_cast<ParamID>(w.index), w.value), kResultOk);
        vst2.effect->setParameter(vst2.effect, w.index, static_cast<float>(w.value));
    }
    EXPECT_EQ(plugin.state(), vst2.chunk());
}

TEST(Vst3Programs, TheFactoryProgramsAreAProgramList)
{
    Vst3TestInstance plugin;
    ASSERT_NE(plugin.unitInfo, nullptr);
    ASSERT_EQ(plugin.u().getUnitCount(plugin.unitInfo), 1);
    UnitInfo unit{};
    ASSERT_EQ(plugin.u().getUnitInfo(plugin.unitInfo, 0, unit), kResultOk);
    EXPECT_EQ(unit.id, kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
    ASSERT_EQ(plugin.u().getProgramListCount(plugin.unitInfo), 1);
    ProgramListInfo list{};
    ASSERT_EQ(plugin.u().getProgramListInfo(plugin.unitInfo, 0, list), kResultOk);
    EXPECT_EQ(unit.programListId, list.id);
    ASSERT_EQ(list.programCount, kProgramCount);
    for (int32_t p = 0; p < kProgramCount; ++p) {
        String128 name{};
        ASSERT_EQ(plugin.u().getProgramName(plugin.unitInfo, list.id, p, name), kResultOk);
        EXPECT_EQ(narrow(name), kProgramNames[p]);
    }
    String128 name{};
    for (int32_t p : { -1, kProgramCount }) EXPECT_NE(plugin.u().getProgramName(plugin.unitInfo, list.id, p, name), kResultOk);
    EXPECT_NE(plugin.u().getProgramName(plugin.unitInfo, list.id + 1, 0, name), kResultOk);
    EXPECT_NE(plugin.u().getProgramListInfo(plugin.unitInfo, 1, list), kResultOk);
}

// The host hears the program's values from the next process call, as
// output parameter changes, never from inside its own call: some hosts hold
// a lock there that a call back into them would wait on for ever.
TEST(Vst3Programs, ChoosingAProgramSetsItsValuesAndTellsTheHostFromTheNextProcessCall)
{
    for (int32_t p = 1; p < kProgramCount; ++p) {
        SCOPED_TRACE(kProgramNames[p]);
        Vst3TestInstance plugin;
        Vst2Reference vst2;
        RecordingHandler handler;
        ASSERT_NE(plugin.controller, nullptr);
        ASSERT_NE(vst2.effect, nullptr) << pluginLoadError();
        plugin.e().setComponentHandler(plugin.controller, handler.handler());
        plugin.start(44100.0, 64);
        ASSERT_EQ(plugin.e().setParamNormalized(plugin.controller, kProgramParam, p / 4.0), kResultOk);
        EXPECT_TRUE(handler.calls.empty());
        vst2.dispatch(effSetProgram, 0, p);
        EXPECT_EQ(plugin.state(), vst2.chunk());
        EXPECT_EQ(plugin.e().getParamNormalized(plugin.controller, kProgramParam), p / 4.0);

        for (int block = 0; block < 2; ++block) {
            TestChanges told;
            ProcessData flush{};
            flush.outputParameterChanges = told.changes();
            ASSERT_EQ(plugin.p().process(plugin.processor, flush), kResultOk);
            if (block == 1) {
                EXPECT_TRUE(told.queues.empty()) << "told twice";
                break;
            }
            ASSERT_EQ(told.queues.size(), static_cast<size_t>(kParameterCount));
            for (const TestQueue& queue : told.queues) {
                ASSERT_LT(queue.id, static_cast<ParamID>(kParameterCount));
                ASSERT_EQ(queue.points.size(), 1u);
                EXPECT_EQ(queue.points[0].first, 0);
                EXPECT_EQ(queue.points[0].second, plugin.e().getParamNormalized(plugin.controller, queue.id)) << queue.id;
            }
        }
        plugin.stop();
        plugin.e().setComponentHandler(plugin.controller, nullptr);
    }
}

// Unlike effSetProgram: a user who changed a knob and chooses the program
// again expects the program back.
TEST(Vst3Programs, ChoosingTheCurrentProgramAgainRestoresItsValues)
{
    Vst3TestInstance plugin;
    Vst2Reference vst2;
    ASSERT_NE(plugin.controller, nullptr);
    ASSERT_NE(vst2.effect, nullptr) << pluginLoadError();
    plugin.e().setParamNormalized(plugin.controller, kProgramParam, 0.5);
    plugin.e().setParamNormalized(plugin.controller, kCentre, 0.125);
    plugin.e().setParamNormalized(plugin.controller, kWaveform, 1.0);
    plugin.e().setParamNormalized(plugin.controller, kProgramParam, 0.5);
    vst2.dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(plugin.state(), vst2.chunk());
}

TEST(Vst3State, GetStateIsTheVst2Chunk)
{
    Vst3TestInstance plugin;
    Vst2Reference vst2;
    ASSERT_NE(plugin.component, nullptr);
    ASSERT_NE(vst2.effect, nullptr) << pluginLoadError();
    EXPECT_EQ(plugin.state(), vst2.chunk());
    const std::vector<unsigned char> unusual = chunkOf(unusualState());
    MemoryStream stream(unusual);
    ASSERT_EQ(plugin.c().setState(plugin.component, stream.stream()), kResultOk);
    ASSERT_EQ(vst2.dispatch(effSetChunk, 0, static_cast<intptr_t>(unusual.size()), const_cast<unsigned char*>(unusual.data())), 1);
    EXPECT_EQ(plugin.state().size(), kStateChunkBytes);
    EXPECT_EQ(plugin.state(), vst2.chunk());
    EXPECT_EQ(plugin.state(), unusual);
}

TEST(Vst3State, ReadsBothChunkVersionsAndWhatAHostPassesForTheVst2Plugin)
{
    const std::vector<unsigned char> unusual = chunkOf(unusualState());
    std::vector<unsigned char> version1(unusual.begin(), unusual.begin() + static_cast<long>(kStateChunkVersion1Bytes));
    version1[4] = 1;
    std::vector<unsigned char> unusualNotBypassed = unusual;
    StateChunk notBypassed = unusualState();
    notBypassed.values[kBypass] = 0.0;
    unusualNotBypassed = chunkOf(notBypassed);
    StateChunk version1State = unusualState();
    version1State.appearance = 0;  // version 1 has no look: ORIGINAL

    struct Case {
        const char* name;
        std::vector<unsigned char> stream;
        std::vector<unsigned char> expected;  // the state afterwards
    };
    const Case cases[] = {
        { "chunk, version 2", unusual, unusual },
        { "chunk, version 1", version1, chunkOf(version1State) },
        { "VST2 project, host header", replacedVst2State(unusual, true, 0), unusual },
        { "VST2 project, no host header", replacedVst2State(unusual, false, 0), unusual },
        { "VST2 project, host had bypassed it", replacedVst2State(unusualNotBypassed, true, 1), unusual },
        { "VST2 project, host had not bypassed it", replacedVst2State(unusualNotBypassed, true, 0), unusualNotBypassed },
        { "VST2 project, version 1 chunk", replacedVst2State(version1, true, 0), chunkOf(version1State) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t pieceBytes : { 0, 1, 7 }) {
            SCOPED_TRACE(pieceBytes);
            Vst3TestInstance plugin;
            ASSERT_NE(plugin.component, nullptr);
            MemoryStream stream(c.stream);
            stream.pieceBytes = pieceBytes;
            ASSERT_EQ(plugin.c().setState(plugin.component, stream.stream()), kResultOk);
            MemoryStream out;
            out.pieceBytes = pieceBytes;
            ASSERT_EQ(plugin.c().getState(plugin.component, out.stream()), kResultOk);
            EXPECT_EQ(out.bytes, c.expected);
        }
    }
}

TEST(Vst3State, DamagedStreamsAreRefusedWhole)
{
    const std::vector<unsigned char> unusual = chunkOf(unusualState());
    const std::vector<unsigned char> wrapped = replacedVst2State(unusual, true, 1);
    std::vector<std::pair<std::string, std::vector<unsigned char>>> damaged;
    // Every cut of both layouts, at every byte.
    for (size_t size = 0; size < wrapped.size(); ++size)
        damaged.emplace_back("wrapped cut at " + std::to_string(size), std::vector<unsigned char>(wrapped.begin(), wrapped.begin() + static_cast<long>(size)));
    for (size_t size = 0; size < unusual.size(); ++size)
        if (size != kStateChunkVersion1Bytes)
            damaged.emplace_back("chunk cut at " + std::to_string(size), std::vector<unsigned char>(unusual.begin(), unusual.begin() + static_cast<long>(size)));
    // Each field of the layout wrong in its turn.
    const struct {
        const char* name;
        size_t at;
        unsigned char value;
    } fields[] = {
        { "host header tag", 0, 'X' },       { "host header size below 8", 7, 4 }, { "bank tag", 16, 'X' },
        { "bank kind", 24, 'X' },            { "plug-in ID", 35, '3' },             { "chunk size over the end", 175, 109 },
        { "chunk size zero", 175, 0 },       { "chunk magic", 176, 'X' },           { "chunk version", 180, 9 },
        { "chunk program", 184, 5 },         { "chunk appearance", 176 + 104, 3 },
    };
    for (const auto& f : fields) {
        std::vector<unsigned char> bytes = wrapped;
        bytes.at(f.at) = f.value;
        damaged.emplace_back(f.name, bytes);
    }
    std::vector<unsigned char> longer = wrapped;
    longer.insert(longer.end(), 5000, 0);
    damaged.emplace_back("more than any state", longer);

    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        Vst3TestInstance plugin;
        ASSERT_NE(plugin.component, nullptr);
        const std::vector<unsigned char> before = plugin.state();
        MemoryStream stream(bytes);
        EXPECT_NE(plugin.c().setState(plugin.component, stream.stream()), kResultOk);
        MemoryStream mirrored(bytes);
        EXPECT_NE(plugin.e().setComponentState(plugin.controller, mirrored.stream()), kResultOk);
        EXPECT_EQ(plugin.state(), before);
    }
    // A stream that fails part of the way, at each read.
    for (int32_t reads = 0; reads < 6; ++reads) {
        SCOPED_TRACE(testing::Message() << "fails after " << reads << " reads");
        Vst3TestInstance plugin;
        const std::vector<unsigned char> before = plugin.state();
        MemoryStream stream(wrapped);
        stream.pieceBytes = 40;
        stream.failAfterReads = reads;
        EXPECT_NE(plugin.c().setState(plugin.component, stream.stream()), kResultOk);
        EXPECT_EQ(plugin.state(), before);
    }
    Vst3TestInstance plugin;
    EXPECT_NE(plugin.c().setState(plugin.component, nullptr), kResultOk);
    EXPECT_NE(plugin.c().getState(plugin.component, nullptr), kResultOk);
}

TEST(Vst3State, TheControllerMirrorsTheComponentStateLookIncluded)
{
    Vst3TestInstance plugin;
    ASSERT_NE(plugin.controller, nullptr);
    const std::vector<unsigned char> unusual = chunkOf(unusualState());
    MemoryStream stream(unusual);
    ASSERT_EQ(plugin.e().setComponentState(plugin.controller, stream.stream()), kResultOk);
    EXPECT_EQ(plugin.state(), unusual);
    EXPECT_EQ(plugin.e().getParamNormalized(plugin.controller, kCentre), 0.125);
    EXPECT_EQ(plugin.e().getParamNormalized(plugin.controller, kProgramParam), 0.75);
    // The controller keeps nothing of its own.
    MemoryStream controllerState;
    EXPECT_EQ(plugin.e().getState(plugin.controller, controllerState.stream()), kResultOk);
    EXPECT_TRUE(controllerState.bytes.empty());
    EXPECT_EQ(plugin.e().setState(plugin.controller, controllerState.stream()), kResultOk);
}
