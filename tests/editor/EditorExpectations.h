#pragma once
// What both platforms' editor tests compare: the host calls an editor made
// against the calls a test expects, and two pictures of a window.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plugin/VstAbi.h"

constexpr int kPanelWidth = 900;
constexpr int kPanelHeight = 560;

struct RecordedCall {
    AEffect* effect;
    int32_t opcode;
    int32_t index;
    float opt;
};

// A host call as a test expects it; `opt` is compared to a float's precision.
struct ExpectedCall {
    int32_t opcode;
    int32_t index;
    float opt;
};

inline void expectCalls(const std::vector<RecordedCall>& actual, const std::vector<ExpectedCall>& expected)
{
    testing::Message seen;
    for (const RecordedCall& call : actual) seen << " " << call.opcode << ":" << call.index << "=" << call.opt;
    ASSERT_EQ(actual.size(), expected.size()) << "calls (opcode:index=opt):" << seen;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "call " << i);
        EXPECT_EQ(actual[i].opcode, expected[i].opcode);
        EXPECT_EQ(actual[i].index, expected[i].index);
        EXPECT_NEAR(actual[i].opt, expected[i].opt, 1e-6);
    }
}

inline ExpectedCall beginEdit(int32_t index) { return { audioMasterBeginEdit, index, 0.0f }; }
inline ExpectedCall automate(int32_t index, double value) { return { audioMasterAutomate, index, static_cast<float>(value) }; }
inline ExpectedCall endEdit(int32_t index) { return { audioMasterEndEdit, index, 0.0f }; }
inline ExpectedCall updateDisplay() { return { audioMasterUpdateDisplay, 0, 0.0f }; }

// What a screen shows of a window: 900 x 560 words, top row first.
struct Picture {
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * kPanelWidth + x] & 0xFFFFFFu; }
};

// Pixels that differ between two pictures inside a rectangle (inclusive).
inline int changedPixels(const Picture& a, const Picture& b, int left, int top, int right, int bottom)
{
    int changed = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) changed += a.at(x, y) != b.at(x, y) ? 1 : 0;
    return changed;
}

// A host's own content scale: effVendorSpecific with these, the factor in opt.
constexpr int32_t kContentScaleIndex = fourCharCode('P', 'r', 'e', 'S');
constexpr intptr_t kContentScaleValue = fourCharCode('A', 'e', 'C', 's');

struct WindowSize {
    int width, height;
};

inline void expectSize(WindowSize actual, int width, int height)
{
    EXPECT_EQ(actual.width, width);
    EXPECT_EQ(actual.height, height);
}

// Host calls a host may answer by closing the editor from inside them, and
// a click on the panel that makes each.
struct CloseFromInsideCase {
    const char* name;
    int32_t closeOn;
    int x, y;
};
inline constexpr CloseFromInsideCase kCloseFromInsideCases[] = {
    { "end of edit of a selector", audioMasterEndEdit, 100, 410 },
    { "automation from a preset button, ten more edits to come", audioMasterAutomate, 400, 140 },
    { "begin of a knob drag", audioMasterBeginEdit, 440, 300 },
    { "news of a new appearance", audioMasterUpdateDisplay, 800, 58 },
};
