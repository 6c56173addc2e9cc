// The boss encounter: summoned at exactly 300 points, it holds, slides in, wanders and rages.
#pragma once

#include "game/platform.h"
#include "game/world.h"

// The boss's arrival, which the tests of the real programs read as well.
constexpr int32_t kBossTriggerScore = 300;       // the score that summons it, exactly
constexpr int32_t kScoreAfterBossTrigger = 310;  // what the score reads once it is summoned
constexpr int32_t kBossArrivalY = 200;           // the row it slides in on...
constexpr int32_t kBossSlideEndX = 550;          // ...and where its slide ends

// Last in every frame: at exactly 300 points, summons the boss and starts its timed events.
void CheckBossTrigger(GameWorld& world);

// In every frame while the boss is on stage: draws it and its hit points, then moves it.
void UpdateBoss(GameWorld& world, FrameCanvas& canvas);
