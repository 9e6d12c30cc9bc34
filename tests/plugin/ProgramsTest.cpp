#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/Programs.h"
#include "tests/support/TestInstance.h"

namespace {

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
    for (const ParameterVector& program : kFactoryPrograms)
        for (int32_t i = 0; i < kParameterCount; ++i) EXPECT_EQ(sanitizeParameter(i, program[i]), program[i]);
}

TEST(FactoryPrograms, SelectingLoadsValuesNameAndNumber)
{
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
    EXPECT_TRUE(RecordingHost::calls().empty());
}

TEST(FactoryPrograms, SelectingTheCurrentProgramChangesNothing)
{
    TestInstance t;
    t.effect->setParameter(t.effect, kBlend, 0.1f);
    EXPECT_EQ(t.dispatch(effSetProgram, 0, 0), 0);
    EXPECT_EQ(t.stored(kBlend), static_cast<double>(0.1f));

    // Another program first, then back: the defaults and the name return.
    // The same program with garbage in the value's upper bits is still the same.
    EXPECT_EQ(t.dispatch(effSetProgram, 0, static_cast<intptr_t>(0x100000000LL)), 0);
    EXPECT_EQ(t.stored(kBlend), static_cast<double>(0.1f));

    t.dispatch(effSetProgram, 0, 1);
    t.dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(t.stored(kBlend), 0.65);
    EXPECT_EQ(programName(t), "Sweep");
}

TEST(FactoryPrograms, OutOfRangeSelectionChangesNothing)
{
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
    EXPECT_EQ(std::string(t.instance().programName), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(programName(t), "ABCDEFGHIJKLMNOPQRSTUVW");
    EXPECT_EQ(t.dispatch(effSetProgramName, 0, 0, nullptr), 0);

    char indexed[24];
    std::memset(indexed, 'x', sizeof indexed);
    EXPECT_EQ(t.dispatch(effGetProgramNameIndexed, 0, 0, indexed), 1);
    EXPECT_STREQ(indexed, "Sweep");  // the factory name, even after a rename
    for (size_t i = 5; i < sizeof indexed; ++i) EXPECT_EQ(indexed[i], '\0');
    EXPECT_EQ(t.dispatch(effGetProgramNameIndexed, 5, 0, indexed), 0);
    EXPECT_EQ(t.dispatch(effGetProgramNameIndexed, -1, 0, indexed), 0);
}
