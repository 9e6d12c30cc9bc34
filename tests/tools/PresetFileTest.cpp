// Program and bank files read and written as bytes, without a plug-in: the
// files other hosts write, the bytes ours must match, and a reason for every
// damaged file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/VstAbi.h"
#include "tests/tools/HandMadePresets.h"
#include "tools/PresetFile.h"

namespace {

constexpr int32_t kPluginId = fourCharCode('T', 'M', 'K', '2');
constexpr int32_t kPluginParams = 11;

Bytes patternChunk()
{
    Bytes chunk(kHandMadeChunkBytes);
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<unsigned char>(i * 37 + 5);
    return chunk;
}

}  // namespace

TEST(PresetFile, ReadsTheFilesAnotherHostWritesAndWritesThemAlike)
{
    const Bytes chunk = patternChunk();
    PresetFile values;
    values.kind = PresetKind::parameterProgram;
    values.numParams = kPluginParams;
    values.programName = "My Sound";
    values.values = kHandMadeValues;
    PresetFile program;
    program.numParams = kPluginParams;
    program.programName = "Warm Rise";
    program.chunk = chunk;
    PresetFile bank;
    bank.kind = PresetKind::chunkBank;
    bank.version = 2;
    bank.numPrograms = 5;
    bank.currentProgram = 3;
    bank.chunk = chunk;
    for (PresetFile* file : { &values, &program, &bank }) {
        file->pluginId = kPluginId;
        file->pluginVersion = 10000;
    }

    // Our writer leaves nothing after a name's terminator.
    Bytes valuesAsWeWrite = handMadeParameterProgram();
    std::fill(valuesAsWeWrite.begin() + 37, valuesAsWeWrite.begin() + 56, 0);

    struct Case { const char* name; Bytes bytes; const PresetFile& expected; Bytes written; };
    const Case cases[] = {
        { "FxCk", handMadeParameterProgram(), values, valuesAsWeWrite },
        { "FPCh", handMadeChunkProgram(chunk, "Warm Rise"), program, handMadeChunkProgram(chunk, "Warm Rise") },
        { "FBCh", handMadeChunkBank(chunk, 3), bank, handMadeChunkBank(chunk, 3) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PresetFile read;
        std::string reason;
        ASSERT_TRUE(parsePresetFile(c.bytes, read, reason)) << reason;
        EXPECT_TRUE(presetFitsPlugin(read, kPluginId, kPluginParams, reason)) << reason;
        EXPECT_EQ(read.kind, c.expected.kind);
        EXPECT_EQ(read.version, c.expected.version);
        EXPECT_EQ(read.pluginId, c.expected.pluginId);
        EXPECT_EQ(read.pluginVersion, c.expected.pluginVersion);
        EXPECT_EQ(read.numParams, c.expected.numParams);
        EXPECT_EQ(read.programName, c.expected.programName);
        EXPECT_EQ(read.values, c.expected.values);
        EXPECT_EQ(read.numPrograms, c.expected.numPrograms);
        EXPECT_EQ(read.currentProgram, c.expected.currentProgram);
        EXPECT_EQ(read.chunk, c.expected.chunk);
        EXPECT_EQ(serialisePresetFile(c.expected), c.written);
    }
}

TEST(PresetFile, RefusesEachDamagedFileWithItsReason)
{
    for (const DamagedPreset& damaged : damagedPresets(patternChunk())) {
        SCOPED_TRACE(damaged.name);
        PresetFile file;
        file.programName = "untouched";
        std::string reason;
        const bool read = parsePresetFile(damaged.bytes, file, reason);
        if (read) {
            EXPECT_FALSE(presetFitsPlugin(file, kPluginId, kPluginParams, reason));
        } else {
            EXPECT_EQ(file.programName, "untouched");
        }
        EXPECT_EQ(reason, damaged.reason);
    }
}

TEST(PresetFile, NamesAreCutToFitTheirFieldWithATerminator)
{
    PresetFile program;
    program.pluginId = kPluginId;
    program.programName = std::string(40, 'x');
    program.chunk = patternChunk();
    const Bytes bytes = serialisePresetFile(program);
    ASSERT_EQ(bytes.size(), 168u);
    EXPECT_EQ(Bytes(bytes.begin() + 28, bytes.begin() + 56), nameField(std::string(27, 'x')));
}

// A bank cut at every length from its common header to past its chunk size,
// byteSize each time made to agree with what is left: each part of the
// header refuses a cut anywhere inside it, its last bytes included, and
// nothing is read past the end (the sanitizer build sees any read).
TEST(PresetFile, BankCutAnywhereInItsHeadersIsRefusedByThePartItCuts)
{
    const Bytes chunk = patternChunk();
    const Bytes bank = handMadeChunkBank(chunk, 3);
    struct Range { size_t shortest, longest; std::string reason; };
    const Range ranges[] = {
        { 8, 23, "truncated inside its header" },        // fxMagic, version, fxID, fxVersion
        { 24, 155, "truncated inside its bank header" },  // numPrograms and 128 reserved bytes
        { 156, 159, "truncated inside its chunk size" },
        { 160, 161, "declares a chunk of " + std::to_string(chunk.size()) + " bytes, " },
    };
    for (const Range& range : ranges) {
        for (size_t size = range.shortest; size <= range.longest; ++size) {
            SCOPED_TRACE(testing::Message() << "cut to " << size << " bytes");
            Bytes cut(bank.begin(), bank.begin() + static_cast<std::ptrdiff_t>(size));
            const size_t byteSize = size - 8;
            cut[4] = 0, cut[5] = 0, cut[6] = static_cast<unsigned char>(byteSize >> 8);
            cut[7] = static_cast<unsigned char>(byteSize);
            PresetFile file;
            file.programName = "untouched";
            std::string reason;
            EXPECT_FALSE(parsePresetFile(cut, file, reason));
            EXPECT_EQ(reason.substr(0, range.reason.size()), range.reason);
            EXPECT_EQ(file.programName, "untouched");
        }
    }
}
