// Times full paints and texture builds per display scale and appearance, in
// milliseconds, on the platform's canvas: GDI+ under Wine, Cairo on Linux,
// and tells the pixel memory the painter holds at each scale. Not a test.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "panel/AppearancePalette.h"
#include "panel/PanelLayout.h"
#include "panel/PanelPainter.h"
#include "panel/PanelScale.h"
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

// Two snapshots that differ in every continuous value and the meter but
// show the same switches, as while the oscillator runs and a knob moves (the
// first puts the faders low enough to reach their readout windows), and one
// that differs from the second in Bypass alone.
struct Snapshots {
    ParameterVector low = defaultParameterVector();
    ParameterVector high = defaultParameterVector();
    ParameterVector bypassed = defaultParameterVector();

    Snapshots()
    {
        for (int32_t k = 0; k < kColumnCount; ++k) {
            low[k] = 0.02;
            high[k] = 0.7;
        }
        bypassed = high;
        bypassed[kBypass] = 1.0;
    }
};

constexpr int kRepeats = 20;

// One row per appearance at a display scale, painting on a target of the
// scale's size; false when there is no target.
bool benchmarkScale(double scale, const Snapshots& snapshots)
{
    BenchmarkTarget* target = makeBenchmarkTarget(scaledPanelWidth(scale), scaledPanelHeight(scale));
    if (target == nullptr) return false;
    const CanvasTarget onTarget = canvasTargetOf(target);
    const ParameterVector* const moving[] = { &snapshots.low, &snapshots.high };
    const ParameterVector* const toggles[] = { &snapshots.high, &snapshots.bypassed };
    std::vector<uint32_t> pixels(kTexturePixelCount);
    for (int32_t appearance = 0; appearance < kAppearanceCount; ++appearance) {
        const int32_t other = (appearance + 1) % kAppearanceCount;
        PanelPainter painter;
        painter.setScale(scale);
        painter.paint(onTarget, appearance, snapshots.low.data(), 0.2);  // builds the texture and the layers
        const double memoryMegabytes = static_cast<double>(painter.pixelMemoryBytes()) / 1e6;
        int run = 0;
        const Timing paint = timeRuns(kRepeats, [&] {
            ++run;
            painter.paint(onTarget, appearance, moving[run % 2]->data(), 0.2 + 0.6 * (run % 2));
            finishPaint(target);
        });
        const Timing switchPaint = timeRuns(kRepeats, [&] {
            ++run;
            painter.paint(onTarget, appearance, toggles[run % 2]->data(), 0.5);
            finishPaint(target);
        });
        // Each run changes the appearance twice, there and back.
        const Timing change = timeRuns(kRepeats, [&] {
            painter.paint(onTarget, other, snapshots.high.data(), 0.5);
            finishPaint(target);
            painter.paint(onTarget, appearance, snapshots.high.data(), 0.5);
            finishPaint(target);
        });
        const Timing texture = timeRuns(kRepeats, [&] { buildPanelTexture(appearance, pixels.data()); });
        // The first paint after a change to this scale, from 100% (to 100%
        // from 200%): the layers are made anew, the texture is kept.
        const double from = scale == 1.0 ? 2.0 : 1.0;
        std::vector<double> rescaleTimes;
        for (int i = 0; i < kRepeats; ++i) {
            painter.setScale(from);
            painter.paint(onTarget, appearance, snapshots.high.data(), 0.5);
            finishPaint(target);
            const Clock::time_point start = Clock::now();
            painter.setScale(scale);
            painter.paint(onTarget, appearance, snapshots.high.data(), 0.5);
            finishPaint(target);
            rescaleTimes.push_back(millisecondsSince(start));
        }
        std::sort(rescaleTimes.begin(), rescaleTimes.end());
        painter.disposeTexture();
        painter.releasePixels();
        std::printf("%4.0f%%  %-10s %8.2f / %7.2f %8.2f / %7.2f %8.2f / %7.2f %8.2f / %7.2f %10.2f %10.2f\n",
                    100.0 * scale, kAppearanceNames[appearance], paint.wallMs, paint.processorMs, switchPaint.wallMs,
                    switchPaint.processorMs, change.wallMs / 2.0, change.processorMs / 2.0, texture.wallMs,
                    texture.processorMs, rescaleTimes[rescaleTimes.size() / 2], memoryMegabytes);
    }
    disposeBenchmarkTarget(target);
    return true;
}

}  // namespace

int main()
{
    const Snapshots snapshots;
    std::printf("panel benchmark, milliseconds: wall (median of %d runs) / processor (mean)\n", kRepeats);
    std::printf("%-6s %-10s %18s %18s %18s %18s %10s %10s\n", "scale", "appearance", "paint", "paint, switches",
                "new appearance", "texture build", "new scale", "memory MB");
    for (double scale : { 1.0, 1.5, 2.0 }) {
        if (!benchmarkScale(scale, snapshots)) {
            std::fprintf(stderr, "no paint target\n");
            return 1;
        }
    }
    std::printf("paint: continuous values and meter change; paint, switches: Bypass toggles every paint;\n"
                "new appearance: the first paint in another appearance (texture and layers rebuilt),\n"
                "as the mean of two; new scale: the first paint at this scale after one at 100%% (at 100%%:\n"
                "after one at 200%%), wall median; memory: the pixels the painter holds, texture, layers\n"
                "and frame (10^6 bytes).\n");
    return 0;
}
