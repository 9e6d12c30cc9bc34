// Host behaviours around the editor: opened before the host ever resumed,
// opened and closed while audio runs on another thread, opened twice without
// a close, and a host that reads parameters back from inside its automation
// callback. Whatever the order, nothing of the editor outlives its close.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "tests/editor/EditorHarness.h"

namespace {

constexpr int kBlendX = 440;

int editorWindowsUnder(HWND parent)
{
    int count = 0;
    HWND child = nullptr;
    while ((child = FindWindowExW(parent, child, kEditorClass, nullptr)) != nullptr) ++count;
    return count;
}

}  // namespace

TEST(ValidatorEditor, OpenedBeforeAnyResumeShowsThePanel)
{
    HostWindow host;
    AEffect* effect = createEffect();
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, host.hwnd, 0.0f), 1);
    const HWND editor = host.editorChild();
    ASSERT_NE(editor, nullptr);
    const Picture first = capture(editor);
    // The panel is painted: its texture is not the blank of a fresh bitmap.
    EXPECT_GT(changedPixels(first, Picture{ std::vector<uint32_t>(first.pixels.size(), 0) }, 0, 0, kPanelWidth - 1,
                            kPanelHeight - 1),
              kPanelWidth * kPanelHeight / 2);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(editorWindowsUnder(host.hwnd), 0);
    EXPECT_FALSE(editorClassRegistered());
}

TEST(ValidatorEditor, OpenAndCloseWhileAnotherThreadProcesses)
{
    HostWindow host;
    AEffect* effect = createEffect();
    ASSERT_NE(effect, nullptr);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    std::atomic<bool> done{ false };
    std::atomic<int> nonFinite{ 0 };
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        for (int block = 0; !done.load(); ++block) {
            for (size_t i = 0; i < left.size(); ++i) left[i] = right[i] = std::sin(0.01f * (block * 256 + i));
            float* io[] = { left.data(), right.data() };
            effect->processReplacing(effect, io, io, 256);
            for (float s : left) nonFinite += std::isfinite(s) ? 0 : 1;
        }
    });
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, host.hwnd, 0.0f), 1);
        const HWND editor = host.editorChild();
        PostMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 300));
        PostMessageW(editor, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 250 + round));
        pumpMessages(30);
        RedrawWindow(editor, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        // Closed in the middle of the drag every other round.
        if (round % 2 == 0) PostMessageW(editor, WM_LBUTTONUP, 0, MAKELPARAM(200, 250));
        pumpMessages();
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
        EXPECT_EQ(editorWindowsUnder(host.hwnd), 0);
    }
    done = true;
    audio.join();
    EXPECT_EQ(nonFinite.load(), 0);
    EXPECT_FALSE(editorClassRegistered());

    // Every gesture got exactly one end of edit.
    int begins = 0, ends = 0;
    for (const RecordedCall& call : recordedCalls()) {
        begins += call.opcode == audioMasterBeginEdit ? 1 : 0;
        ends += call.opcode == audioMasterEndEdit ? 1 : 0;
    }
    EXPECT_EQ(begins, 20);
    EXPECT_EQ(ends, 20);
    recordedCalls().clear();
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST(ValidatorEditor, SecondOpenWithoutACloseLeavesOneEditor)
{
    HostWindow host, otherHost(40, 40);
    EditorSession session;
    ASSERT_EQ(session.openResult, 1);
    EXPECT_EQ(session.dispatch(effEditOpen, 0, 0, host.hwnd), 1);
    EXPECT_EQ(session.dispatch(effEditOpen, 0, 0, host.hwnd), 1);
    EXPECT_EQ(session.dispatch(effEditOpen, 0, 0, otherHost.hwnd), 1);
    EXPECT_EQ(editorWindowsUnder(session.host.hwnd), 0);
    EXPECT_EQ(editorWindowsUnder(host.hwnd), 0);
    EXPECT_EQ(editorWindowsUnder(otherHost.hwnd), 1);
    session.close();
    EXPECT_EQ(editorWindowsUnder(otherHost.hwnd), 0);
    EXPECT_FALSE(editorClassRegistered());
}

namespace {

// A host that, like some do, reads the value back from the plug-in while it
// is being told about it.
struct ReadBack {
    static inline int mismatches = 0;
    static inline int automations = 0;
    static void observe(const RecordedCall& call)
    {
        if (call.opcode != audioMasterAutomate) return;
        ++automations;
        if (call.effect->getParameter(call.effect, call.index) != call.opt) ++mismatches;
        char text[16] = {};
        call.effect->dispatcher(call.effect, effGetParamDisplay, call.index, 0, text, 0.0f);
    }
};

}  // namespace

TEST(ValidatorEditor, HostReadingBackFromInsideAutomateSeesTheNewValue)
{
    EditorSession session;
    ASSERT_EQ(session.openResult, 1);
    hostCallObserver = ReadBack::observe;
    session.press(kBlendX, 300);
    for (int y = 299; y > 200; y -= 7) session.move(kBlendX, y);
    session.release(kBlendX, 200);
    session.wheel(60, 300, 120);
    session.click(700, 140);  // a preset: eleven automations in a row
    session.click(800, 420);  // bypass
    hostCallObserver = nullptr;
    EXPECT_GE(ReadBack::automations, 20);
    EXPECT_EQ(ReadBack::mismatches, 0);
}
