// The editor command's X11 side against a stand-in editor that draws only
// when idled, records where a press landed in its colour and makes an X
// request the server refuses: the tool survives the error, idles the editor,
// delivers the appearance button's click where the Windows build posts it
// and saves exactly what the window shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/PngReader.h"
#include "tests/tools/ToolProcess.h"

TEST(EditorCommandX11, IdlesTheEditorClicksWhereAskedAndSurvivesItsXErrors)
{
    struct Case { std::vector<std::string> options; uint32_t colour; };
    const Case cases[] = {
        { {}, 0xFFFFFFu },                                     // never pressed
        { { "--appearance", "0" }, (641u << 12) | 58u },       // the first appearance button's centre
        { { "--appearance", "2", "--wait", "0" }, (817u << 12) | 58u },
    };
    const std::string picture = workFolder() + "fake-editor.png";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.options.size() << " options");
        removeFile(picture);
        std::vector<std::string> arguments = { "editor", binFolder() + TOOLS_TEST_FAKE_EDITOR_FILE, "--png", picture };
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ToolRun run = runTool(arguments);
        ASSERT_EQ(run.exitCode, 0u) << run.err;
        EXPECT_EQ(run.err, "");
        const PngPicture png = readPng(picture);
        ASSERT_EQ(png.width, 900u);
        ASSERT_EQ(png.height, 560u);
        for (const auto& [x, y] : { std::pair{ 0u, 0u }, std::pair{ 450u, 280u }, std::pair{ 899u, 559u } })
            EXPECT_EQ(png.at(x, y), c.colour) << "at " << x << ", " << y;
    }
}
