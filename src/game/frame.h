// The frame step and the background scroll.
#pragma once

#include "game/platform.h"
#include "game/world.h"

// What a frame shows where, which the tests of the real programs read as well.
constexpr int32_t kBulletStep = 20;       // pixels to the right a frame
constexpr int32_t kBulletDrawAbove = 10;  // the bullet's picture stands this far above its y
constexpr int32_t kScoreLabelX = 400;     // centre of the score label
constexpr int32_t kScoreLabelY = 10;      // its top
constexpr const char* kScoreCaption = "Your Point ";
constexpr const char* kScoreFormat = "%s : %10d";  // the caption, then the score

// One frame: draws the whole scene on the canvas and moves bullets, enemies and the boss one step.
// Called once per repaint, on the user-interface thread.
void RunFrame(GameWorld& world, FrameCanvas& canvas);

// One tick of the 50 ms scroll timer: the background slides one pixel to the left.
void ScrollBackground(GameWorld& world);
