// The still platform: the rules' platform for tools that draw a world once (the canvas
// cross-check, the browser test's scenes, the frame benchmarks), as a null driver stands in for a
// real one. Its clock stands where it is set, a timed event never starts, and no cue sounds, so a
// world drawn on it shows exactly what its builder put there.
#pragma once

#include <cstdint>

// The tick count SysTickCount returns from now on, until the next call.
void SetStillTick(uint32_t tick);
