// The run loop's pacing rule: a frame starts at most once per 30 ms of tick
// count time.
#pragma once

#include <windows.h>

// Milliseconds between frame starts, and the sleep of a pass that is too early.
constexpr DWORD kFramePeriod = 30;

// Whether a frame may start at tick `now` after one started at `lastFrameTick`.
// The difference is taken as 32-bit unsigned, so the tick count wrapping past
// 2^32 does not stop the frames.
inline bool FrameDue(DWORD now, DWORD lastFrameTick) {
    return static_cast<DWORD>(now - lastFrameTick) >= kFramePeriod;
}
