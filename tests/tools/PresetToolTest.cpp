// Program and bank files through tamarok-host run as its own process (under
// Wine in the Windows build): the state saved in them loads back byte for
// byte, files as another host writes them load, damaged ones change and
// write nothing, and the presets command ships every factory program.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/support/DllHost.h"
#include "tests/tools/HandMadePresets.h"
#include "tests/tools/ToolProcess.h"
#include "tools/WavFile.h"

namespace {

Bytes readBytes(const std::string& path)
{
    const std::string text = readText(path);
    return Bytes(text.begin(), text.end());
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::vector<double>> renderedChannels(const std::string& path)
{
    WavAudio audio;
    std::string error;
    EXPECT_TRUE(readWavFile(path, audio, error)) << error;
    return audio.channels;
}

// A state with something in every part of the chunk: program Rise, a value
// away from that program's, and the SILVER appearance, which only the chunk
// carries (its last word).
Bytes tweakedState()
{
    DllInstance direct;
    direct.dispatch(effSetProgram, 0, 3);
    direct.set(0, 0.3f);
    Bytes chunk = direct.saveChunk();
    chunk.at(104) = 2;
    EXPECT_TRUE(direct.loadChunk(chunk));
    EXPECT_EQ(direct.saveChunk(), chunk);
    return chunk;
}

}  // namespace

TEST(ToolPresets, SavedProgramAndBankLoadBackToTheSameState)
{
    const std::string folder = workFolder();
    const Bytes state = tweakedState();
    writeBytes(folder + "tweaked.state", state);
    const std::vector<std::string> render = { "render", pluginPath(), "--generate", "noise", "--seconds", "0.2" };
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> arguments = render;
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    };
    const ToolRun saved = runTool(with({ folder + "tweaked.wav", "--load-state", folder + "tweaked.state",
                                         "--save-preset", folder + "tweaked.fxp", "--save-bank", folder + "tweaked.fxb" }));
    ASSERT_EQ(saved.exitCode, 0u) << saved.err;

    // Byte for byte as the published layout has them, the name and current
    // program as the plug-in gives them.
    EXPECT_EQ(readBytes(folder + "tweaked.fxp"), handMadeChunkProgram(state, "Rise"));
    EXPECT_EQ(readBytes(folder + "tweaked.fxb"), handMadeChunkBank(state, 3));

    for (const char* file : { "tweaked.fxp", "tweaked.fxb" }) {
        SCOPED_TRACE(file);
        const std::string loaded = folder + file + ".state";
        const ToolRun run = runTool(with({ folder + file + ".wav", "--load-preset", folder + file, "--save-state", loaded }));
        ASSERT_EQ(run.exitCode, 0u) << run.err;
        EXPECT_EQ(readBytes(loaded), state);
        EXPECT_EQ(renderedChannels(folder + file + ".wav"), renderedChannels(folder + "tweaked.wav"));
    }
}

TEST(ToolPresets, LoadsFilesAsAnotherHostWritesThem)
{
    const std::string folder = workFolder();
    DllInstance direct;
    for (int32_t i = 0; i < static_cast<int32_t>(kHandMadeValues.size()); ++i) direct.set(i, kHandMadeValues[i]);
    const Bytes fromValues = direct.saveChunk();
    const Bytes tweaked = tweakedState();

    // The name a program file carries becomes the current program's.
    struct Case { const char* name; Bytes file; Bytes state; std::string programName; };
    const Case cases[] = {
        { "FxCk program", handMadeParameterProgram(), fromValues, "My Sound" },
        { "FPCh program", handMadeChunkProgram(tweaked, "Warm Rise"), tweaked, "Warm Rise" },
        { "FBCh bank", handMadeChunkBank(tweaked, 3), tweaked, "Rise" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = folder + "other-host", state = folder + "state", resaved = folder + "resaved.fxp";
        writeBytes(file, c.file);
        const ToolRun run = runTool({ "render", pluginPath(), "--generate", "saw", folder + "out.wav", "--seconds",
                                      "0.1", "--load-preset", file, "--save-state", state, "--save-preset", resaved });
        ASSERT_EQ(run.exitCode, 0u) << run.err;
        EXPECT_EQ(readBytes(state), c.state);
        EXPECT_EQ(readBytes(resaved), handMadeChunkProgram(c.state, c.programName));
    }
}

TEST(ToolPresets, DamagedFilesAreRefusedWithNothingWritten)
{
    const std::string folder = workFolder();
    const std::string out = folder + "out.wav", state = folder + "state", preset = folder + "saved.fxp";
    const std::string bad = folder + "bad", missingFolder = folder + "none" + kPathSeparator;
    Bytes garbage(kHandMadeChunkBytes);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<unsigned char>(i * 37 + 5);

    // Each row writes its file to `bad` and renders into `output` with `options`.
    struct Case { std::string name; Bytes file; std::string output; std::vector<std::string> options; std::string message; };
    const std::vector<std::string> saving = { "--load-preset", bad, "--save-state", state, "--save-preset", preset };
    std::vector<Case> cases;
    for (DamagedPreset& damaged : damagedPresets(tweakedState()))
        cases.push_back({ damaged.name, damaged.bytes, out, saving, bad + ": " + damaged.reason });
    cases.push_back({ "a program chunk the plug-in refuses", handMadeChunkProgram(garbage, "Rise"), out, saving,
                      bad + ": the plug-in refused its chunk (108 bytes)" });
    cases.push_back({ "a bank chunk the plug-in refuses", handMadeChunkBank(garbage, 0), out, saving,
                      bad + ": the plug-in refused its chunk (108 bytes)" });
    // Files saved before the failure are taken back.
    cases.push_back({ "a program file that cannot be made", {}, out,
                      { "--save-state", state, "--save-preset", missingFolder + "saved.fxp" },
                      missingFolder + "saved.fxp: cannot create" });
    cases.push_back({ "an output that cannot be made", {}, missingFolder + "out.wav",
                      { "--save-state", state, "--save-preset", preset }, missingFolder + "out.wav" });

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& file : { out, state, preset }) removeFile(file);
        writeBytes(bad, c.file);
        std::vector<std::string> arguments = { "render", pluginPath(), "--generate", "saw", c.output, "--seconds", "0.1" };
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = runTool(arguments);
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind("tamarok-host render: " + c.message, 0), 0u) << run.err;
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // exactly one line
        for (const std::string& file : { out, state, preset }) EXPECT_FALSE(exists(file)) << file;
    }
}

TEST(ToolPresets, PresetsCommandWritesEveryFactoryProgramAndTheBank)
{
    const ToolRun help = runTool({ "help", "presets" });
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_EQ(help.out.rfind("usage: tamarok-host presets " TAMAROK_PLUGIN_ARGUMENT " DIR\n", 0), 0u) << help.out;

    const std::string folder = workFolder();
    const std::string presets = folder + "presets";  // the tool makes it
    std::filesystem::remove_all(presets);
    const ToolRun run = runTool({ "presets", pluginPath(), presets });
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(presets)) written.insert(entry.path().filename().string());
    const std::set<std::string> expected = { "Sweep.fxp", "Pedal.fxp", "Fast.fxp", "Rise.fxp", "Fall.fxp", "Tamarok84.fxb" };
    EXPECT_EQ(written, expected);

    const std::string file = presets + kPathSeparator;
    EXPECT_EQ(readBytes(file + "Tamarok84.fxb"), handMadeChunkBank(DllInstance().saveChunk(), 0));
    for (const char* program : { "Sweep", "Pedal", "Fast", "Rise", "Fall" }) {
        SCOPED_TRACE(program);
        const std::string selected = folder + program + ".selected", loaded = folder + program + ".loaded";
        const std::vector<std::string> render = { "render", pluginPath(), "--generate", "saw", folder + "out.wav",
                                                  "--seconds", "0.01", "--save-state" };
        std::vector<std::string> select = render, load = render;
        select.insert(select.end(), { selected, "--program", program });
        load.insert(load.end(), { loaded, "--load-preset", file + program + ".fxp" });
        ASSERT_EQ(runTool(select).exitCode, 0u);
        ASSERT_EQ(runTool(load).exitCode, 0u);
        EXPECT_EQ(readBytes(loaded), readBytes(selected));
        EXPECT_EQ(readBytes(file + program + ".fxp"), handMadeChunkProgram(readBytes(selected), program));
    }

    struct Case { const char* name; std::vector<std::string> arguments; uint32_t exitCode; std::string message; };
    std::ofstream(folder + "a-file") << "not a folder";
    const Case failures[] = {
        { "folder inside a file", { "presets", pluginPath(), folder + "a-file" + kPathSeparator + "presets" }, 1,
          folder + "a-file" + kPathSeparator + "presets: cannot make the folder" },
        { "no folder named", { "presets", pluginPath() }, 2, "expected " TAMAROK_PLUGIN_ARGUMENT " DIR" },
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        const ToolRun failed = runTool(c.arguments);
        EXPECT_EQ(failed.exitCode, c.exitCode);
        EXPECT_EQ(failed.err.rfind("tamarok-host presets: " + c.message, 0), 0u) << failed.err;
        EXPECT_EQ(failed.err.find('\n'), failed.err.size() - 1) << failed.err;
    }
}
