#pragma once
// What the panel benchmark paints on: a 32-bit picture in memory of the
// panel's size at a display scale, such as a window's paint hands over, with
// whatever the platform must have running for it. BenchmarkTargetGdiplus.cpp makes a device context on a DIB
// section with GDI+ started, BenchmarkTargetCairo.cpp a Cairo context on an
// image surface.

#include <cstdint>

#include "panel/Canvas.h"

struct BenchmarkTarget;

// width x height pixels; null when it cannot be made.
BenchmarkTarget* makeBenchmarkTarget(int32_t width, int32_t height);
// Every painter must have let go of its images before this.
void disposeBenchmarkTarget(BenchmarkTarget* target);
CanvasTarget canvasTargetOf(BenchmarkTarget* target);
// Returns once everything drawn on the target is there.
void finishPaint(BenchmarkTarget* target);

// This process's processor time (user and kernel) in milliseconds: on a
// machine shared with other work it says more than the wall clock.
double processMilliseconds();
