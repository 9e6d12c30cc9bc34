// Times full paints and texture builds per appearance, in milliseconds, on
// the platform's canvas: GDI+ under Wine, Cairo on Linux. Not a test.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "panel/AppearancePalette.h"
#include "panel/PanelLayout.h"
#include "panel/PanelPainter.h"
#include "panel/PanelTexture.h"
#include "plugin/Parameters.h"
#include "tests/panel/BenchmarkTarget.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Timing {
    double wallMs;       // median of the runs
    double processorMs;  // mean over the runs
};

// The median wall time of repeated runs, so one slow run (a page fault,
// another process) does not set the figure, and the mean processor time.
template <typename Work>
Timing timeRuns(int repeats, Work work)
{
    std::vector<double> times;
    const double processorStart = processMilliseconds();
    for (int i = 0; i < repeats; ++i) {
        const Clock::time_point start = Clock::now();
        work();
        times.push_back(millisecondsSince(start));
    }
    const double processorMs = (processMilliseconds() - processorStart) / repeats;
    std::sort(times.begin(), times.end());
    return { times[times.size() / 2], processorMs };
}

}  // namespace

int main()
{
    BenchmarkTarget* target = makeBenchmarkTarget();
    if (target == nullptr) {
        std::fprintf(stderr, "no paint target\n");
        return 1;
    }
    const CanvasTarget onTarget = canvasTargetOf(target);

    // Two snapshots that differ in every continuous value and the meter but
    // show the same switches, as while the oscillator runs and a knob moves;
    // the first puts the faders low enough to reach their readout windows.
    ParameterVector low = defaultParameterVector();
    ParameterVector high = defaultParameterVector();
    for (int32_t k = 0; k < kColumnCount; ++k) {
        low[k] = 0.02;
        high[k] = 0.7;
    }
    ParameterVector bypassed = high;
    bypassed[kBypass] = 1.0;
    const ParameterVector* const snapshots[] = { &low, &high };
    const ParameterVector* const toggles[] = { &high, &bypassed };

    std::vector<uint32_t> pixels(kTexturePixelCount);
    const int repeats = 20;
    std::printf("panel benchmark, milliseconds: wall (median of %d runs) / processor (mean)\n", repeats);
    std::printf("%-10s %18s %18s %18s %18s\n", "appearance", "paint", "paint, switches", "new appearance",
                "texture build");
    for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
        const int32_t other = (appearance + 1) % kAppearanceCount;
        PanelPainter painter;
        painter.paint(onTarget, appearance, low.data(), 0.2);  // builds the texture and the layers
        int run = 0;
        const Timing paint = timeRuns(repeats, [&] {
            ++run;
            painter.paint(onTarget, appearance, snapshots[run % 2]->data(), 0.2 + 0.6 * (run % 2));
            finishPaint(target);
        });
        const Timing switchPaint = timeRuns(repeats, [&] {
            ++run;
            painter.paint(onTarget, appearance, toggles[run % 2]->data(), 0.5);
            finishPaint(target);
        });
        // Each run changes the appearance twice, there and back.
        const Timing change = timeRuns(repeats, [&] {
            painter.paint(onTarget, other, high.data(), 0.5);
            finishPaint(target);
            painter.paint(onTarget, appearance, high.data(), 0.5);
            finishPaint(target);
        });
        const Timing texture = timeRuns(repeats, [&] { buildPanelTexture(appearance, pixels.data()); });
        painter.disposeTexture();
        painter.releasePixels();
        const char* name = kAppearanceNames[appearance];
        std::printf("%-10s %8.2f / %7.2f %8.2f / %7.2f %8.2f / %7.2f %8.2f / %7.2f\n", name, paint.wallMs,
                    paint.processorMs, switchPaint.wallMs, switchPaint.processorMs, change.wallMs / 2.0,
                    change.processorMs / 2.0, texture.wallMs, texture.processorMs);
    }
    std::printf("paint: continuous values and meter change; paint, switches: Bypass toggles every paint;\n"
                "new appearance: the first paint in another appearance (texture and layers rebuilt),\n"
                "as the mean of two.\n");

    disposeBenchmarkTarget(target);
    return 0;
}
