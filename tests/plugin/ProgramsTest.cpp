/*
 * Drives the factory programs through an instance's dispatcher, the way a host does: select by
 * number, read and set names, read parameters back. Each test builds its own instances, which
 * begin on program 0 with the default values. Results are checked both as the doubles stored in
 * the instance and as the floats getParameter hands to a host. Selecting the current program loads
 * nothing, so a test that wants a program loaded must come from another one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/Programs.h"
#include "tests/support/TestInstance.h"

namespace {

// The buffer is filled with 'x' first, so the zero at index 23 must have been written by the call.
// That leaves room for 23 characters and the terminator.
std::string programName(const TestInstance& t)
{
    char buffer[24];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(t.dispatch(effGetProgramName, 0, 0, buffer), 1);
    EXPECT_EQ(buffer[23], '\0');
    return buffer;
}

}  // namespace

TEST(FactoryPrograms, ValuesSitOnTheirStepsAndProgramZeroIsTheDefault)
{
    EXPECT_EQ(kFactoryPrograms[0], defaultParameterVector());
    // A value already on a permitted step comes back unchanged, so one that sanitizing would move
    // fails here.
    for (const ParameterVector& program : kFactoryPrograms)
        for (int32_t i = 0; i < kParameterCount; ++i) EXPECT_EQ(sanitizeParameter(i, program[i]), program[i]);
}

TEST(FactoryPrograms, SelectingLoadsValuesNameAndNumber)
{
    // Starts at 1 because a fresh instance is already on program 0.
    for (int32_t p = 1; p < kProgramCount; ++p) {
        SCOPED_TRACE(p);
        TestInstance t;
        EXPECT_EQ(t.dispatch(effSetProgram, 0, p), 0);
        EXPECT_EQ(t.dispatch(effGetProgram), p);
        EXPECT_EQ(programName(t), kProgramNames[p]);
        for (int32_t i = 0; i < kParameterCount; ++i) EXPECT_EQ(t.stored(i), kFactoryPrograms[p][i]);
        EXPECT_EQ(t.instance().appearance.load(), 0);
    }
    TestInstance t;
    t.dispatch(effSetProgram, 0, 2);
    EXPECT_EQ(t.effect->getParameter(t.effect, kRate), 0.4f);
    EXPECT_EQ(t.effect->getParameter(t.effect, kRange), 1.0f);
    // The record belongs to the thread and is not cleared here, so this covers the instances of
    // the loop above too.
    EXPECT_TRUE(RecordingHost::calls().empty());
}

TEST(FactoryPrograms, IndexedNamesAsAHostListsThem)
{
    TestInstance t;
    const char* const names[] = { "Sweep", "Pedal", "Fast", "Rise", "Fall" };
    for (int32_t index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(t.dispatch(effGetProgramNameIndexed, index, 0, buffer), 1);
        EXPECT_STREQ(buffer, names[index]);
    }
    // The nearest indices outside 0 to 4 are answered with 0, and the first byte of the buffer
    // stays as it was.
    for (const int32_t index : { 5, -1 }) {
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(t.dispatch(effGetProgramNameIndexed, index, 0, buffer), 0);
        EXPECT_EQ(buffer[0], 'x');
    }
}

// What each program is for, pinned apart from the table that defines them:
// its switches and the values that give it its character, as a host reads
// them after selecting it.
TEST(FactoryPrograms, EachHasItsDocumentedCharacter)
{
    // Bypass and Centre have no column: they are 0 and 0.5 in all five programs and are checked as
    // constants in the loop.
    struct Case {
        const char* name;
        float waveform, mode, range;  // triangle 0, rising saw 0.5, falling saw 1; manual 0, LFO 1; x1 0, x10 1
        float rate, depth, blend, resonance;
    };
    const Case cases[] = {
        { "Sweep", 0.0f, 1.0f, 0.0f, 0.62f, 0.4f, 0.65f, 0.27f },
        { "Pedal", 0.0f, 0.0f, 0.0f, 0.62f, 0.4f, 1.0f, 0.27f },   // manual, all filtered
        { "Fast", 0.0f, 1.0f, 1.0f, 0.4f, 0.2f, 0.65f, 0.27f },    // the x10 range
        { "Rise", 0.5f, 1.0f, 0.0f, 0.62f, 0.4f, 0.9f, 0.27f },    // rising saw
        { "Fall", 1.0f, 1.0f, 0.0f, 0.62f, 0.6f, 0.65f, 0.7f },    // falling saw, deep and resonant
    };
    for (int32_t p = 0; p < 5; ++p) {
        const Case& c = cases[p];
        SCOPED_TRACE(c.name);
        TestInstance t;
        t.dispatch(effSetProgram, 0, p == 0 ? 1 : 0);  // away first, so that selecting p loads it
        t.dispatch(effSetProgram, 0, p);
        const auto value = [&](int32_t index) { return t.effect->getParameter(t.effect, index); };
        EXPECT_EQ(value(kWaveform), c.waveform);
        EXPECT_EQ(value(kMode), c.mode);
        EXPECT_EQ(value(kRange), c.range);
        EXPECT_EQ(value(kBypass), 0.0f);
        EXPECT_EQ(value(kRate), c.rate);
        EXPECT_EQ(value(kDepth), c.depth);
        EXPECT_EQ(value(kBlend), c.blend);
        EXPECT_EQ(value(kResonance), c.resonance);
        EXPECT_EQ(value(kCentre), 0.5f);
    }
}

TEST(FactoryPrograms, SelectingTheCurrentProgramChangesNothing)
{
    TestInstance t;
    t.effect->setParameter(t.effect, kBlend, 0.1f);
    EXPECT_EQ(t.dispatch(effSetProgram, 0, 0), 0);
    // setParameter takes a float and the store is a double, so the expected value is 0.1f widened,
    // which differs from 0.1.
    EXPECT_EQ(t.stored(kBlend), static_cast<double>(0.1f));

    // Another program first, then back: the defaults and the name return.
    // The same program with garbage in the value's upper bits is still the same.
    EXPECT_EQ(t.dispatch(effSetProgram, 0, static_cast<intptr_t>(0x100000000LL)), 0);
    // The low 32 bits of 0x100000000 are 0, the current program, so the edited Blend survives. In
    // a 32-bit build the cast already leaves 0.
    EXPECT_EQ(t.stored(kBlend), static_cast<double>(0.1f));

    t.dispatch(effSetProgram, 0, 1);
    t.dispatch(effSetProgram, 0, 0);
    // Loaded from the program table as a double, so this compares with 0.65 and not with a widened
    // 0.65f.
    EXPECT_EQ(t.stored(kBlend), 0.65);
    EXPECT_EQ(programName(t), "Sweep");
}

TEST(FactoryPrograms, OutOfRangeSelectionChangesNothing)
{
    // The answer is 0 for accepted and refused numbers alike, so only reading back the number and
    // the name shows that nothing was selected.
    for (intptr_t value : { intptr_t{5}, intptr_t{-1}, intptr_t{100} }) {
        SCOPED_TRACE(value);
        TestInstance t;
        EXPECT_EQ(t.dispatch(effSetProgram, 0, value), 0);
        EXPECT_EQ(t.dispatch(effGetProgram), 0);
        EXPECT_EQ(programName(t), "Sweep");
    }
}

TEST(FactoryPrograms, RenameKeepsTwentyFourCharactersAndHandsOutTwentyThree)
{
    TestInstance t;
    char longName[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";  // 30 characters
    EXPECT_EQ(t.dispatch(effSetProgramName, 0, 0, longName), 0);
    // Of the 30 characters, A to X are stored. The getter then gives out one fewer, A to W,
    // because its 24 bytes include the terminator.
    EXPECT_EQ(std::string(t.instance().programName), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(programName(t), "ABCDEFGHIJKLMNOPQRSTUVW");
    EXPECT_EQ(t.dispatch(effSetProgramName, 0, 0, nullptr), 0);

    char indexed[24];
    std::memset(indexed, 'x', sizeof indexed);
    EXPECT_EQ(t.dispatch(effGetProgramNameIndexed, 0, 0, indexed), 1);
    EXPECT_STREQ(indexed, "Sweep");  // the factory name, even after a rename
    // "Sweep" fills indices 0 to 4. The zeros from 5 to 23 show that the call writes all 24 bytes,
    // since they held 'x' before.
    for (size_t i = 5; i < sizeof indexed; ++i) EXPECT_EQ(indexed[i], '\0');
    EXPECT_EQ(t.dispatch(effGetProgramNameIndexed, 5, 0, indexed), 0);
    EXPECT_EQ(t.dispatch(effGetProgramNameIndexed, -1, 0, indexed), 0);
}
