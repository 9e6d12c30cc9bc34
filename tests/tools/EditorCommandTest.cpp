// tamarok-host's editor command, run as its own process: the picture it saves
// is a PNG of the whole panel in the appearance asked for, and every mistake
// ends in one line, a non-zero exit and no file.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tools/PngReader.h"
#include "tests/tools/ToolProcess.h"

namespace {

ToolRun runEditorCommand(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), { "editor", pluginPath() });
    return runTool(arguments);
}

}  // namespace

TEST(EditorCommand, SavesThePanelInTheAppearanceAskedFor)
{
    removeFile("editor-original.png");
    removeFile("editor-silver.png");
    const ToolRun original = runEditorCommand({ "--appearance", "0", "--png", "editor-original.png" });
    // A plug-in build whose editor does not open yet answers effEditOpen with
    // 0; the command must then fail cleanly, and there is no picture to check.
    if (original.err == "tamarok-host editor: " + pluginPath() + ": opened no editor\n") {
        EXPECT_EQ(original.exitCode, 1u);
        EXPECT_FALSE(exists("editor-original.png"));
        GTEST_SKIP() << "this build's editor does not open (effEditOpen answered 0); the command failed cleanly";
    }
    ASSERT_EQ(original.exitCode, 0u) << original.err;
    const ToolRun silver = runEditorCommand({ "--appearance", "2", "--png", "editor-silver.png", "--wait", "0" });
    ASSERT_EQ(silver.exitCode, 0u) << silver.err;

    const PngPicture a = readPng("editor-original.png");
    const PngPicture b = readPng("editor-silver.png");
    ASSERT_EQ(a.width, 900u);
    ASSERT_EQ(a.height, 560u);
    ASSERT_EQ(b.width, 900u);
    ASSERT_EQ(b.height, 560u);
    // Inside the header plate, clear of its text: dark in ORIGINAL, light in SILVER.
    const auto brightness = [](uint32_t rgb) { return ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF); };
    EXPECT_LT(brightness(a.at(380, 45)), 3u * 128u);
    EXPECT_GT(brightness(b.at(380, 45)), 3u * 128u);

    // A picture with nowhere to go: one line, and no file.
    const std::string unwritable = "no-such-folder" + kPathSeparator + "editor-never.png";
    const ToolRun lost = runEditorCommand({ "--png", unwritable });
    EXPECT_EQ(lost.exitCode, 1u);
    EXPECT_EQ(lost.err, "tamarok-host editor: " + unwritable + ": cannot write\n");
    EXPECT_FALSE(exists(unwritable));
}

TEST(EditorCommand, MistakesEndInOneLineAndNoFile)
{
    struct Case { std::vector<std::string> arguments; uint32_t exitCode; const char* message; };
    const Case cases[] = {
        { {}, 2u, "tamarok-host editor: no picture file named (--png FILE) (see 'tamarok-host help editor')\n" },
        { { "--png", "editor-never.png", "--appearance", "3" }, 2u,
          "tamarok-host editor: --appearance takes 0, 1 or 2, not 3 (see 'tamarok-host help editor')\n" },
        { { "--png", "editor-never.png", "--wait", "soon" }, 2u,
          "tamarok-host editor: --wait takes milliseconds from 0 to 60000, not soon (see 'tamarok-host help editor')\n" },
        { { "--png", "editor-never.png", "--program", "Nothing" }, 1u, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.arguments.size() << " arguments, exit " << c.exitCode);
        const ToolRun run = runEditorCommand(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.message) {
            EXPECT_EQ(run.err, c.message);
        } else {
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
        }
        EXPECT_FALSE(exists("editor-never.png"));
    }
}
