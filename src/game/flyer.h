// Flyer control: the arrow keys, polled on the 30 ms tick, and the space bar, one bullet a
// key-down.
#pragma once

#include "game/world.h"

// The flyer's moves and its nose, which the tests of the real programs read as well.
constexpr int32_t kFlyerStep = 10;       // pixels a control tick, per axis
constexpr int32_t kFlyerLowLimit = -20;  // a coordinate decreases only while above this
constexpr int32_t kFlyerNoseX = 118;     // the flyer picture's width: bullets leave at its nose
constexpr int32_t kFlyerNoseY = 20;

// Which arrow keys are held at the moment of a control tick.
struct ArrowKeys {
  bool up = false;
  bool down = false;
  bool left = false;
  bool right = false;
};

// One control tick: moves the flyer one 10-pixel step on each axis a held key asks for, within
// its limits, and shows the climbing or diving picture while Up or Down is held.
void PollControls(GameWorld& world, ArrowKeys keys);

// One space key-down: a bullet in the first free slot, at the flyer's nose; none if all are live.
void FireBullet(GameWorld& world);
