// The pump-driven game window: creation, ticks and paints (see game_loop.h).
#include "shell/pump/game_loop.h"

#include "game/events.h"
#include "game/frame.h"

void OpenGameLoop(GameLoop& loop, GameWorld& world, ResourceTable resources, uint64_t now) {
  loop.world = &world;
  loop.resources = resources;
  ResetWorld(world);
  // The timers start from `now`, after ResetWorld has taken the start tick.
  SetPumpTimers(loop.pump, now);
  LevelFlightLoop(world);
  RequestLoopRepaint(loop);
}

void RequestLoopRepaint(GameLoop& loop) {
  // While minimised no paint is asked for, but the ticks still move the world.
  if (!loop.minimised) RequestRepaint(loop.pump);
}

void SpaceKeyDown(GameLoop& loop, bool altHeld) {
  if (!altHeld) FireBullet(*loop.world);  // no repaint request: the next tick's paint shows it
}

// Each call takes one pump step: a paint is handed back for the caller to carry out, a tick
// changes the world and asks for a paint, and a wait returns the time it lasts until. `held` is
// read only on a controls tick.
LoopStep StepGameLoop(GameLoop& loop, uint64_t now, ArrowKeys held) {
  const PumpStep step = NextPumpStep(loop.pump, now);
  switch (step.kind) {
    case PumpStepKind::Paint:
      return {LoopStepKind::Paint, now};
    case PumpStepKind::ControlsTick:
      PollControls(*loop.world, held);
      RequestLoopRepaint(loop);
      return {LoopStepKind::Tick, now};
    case PumpStepKind::ScrollTick:
      ScrollBackground(*loop.world);
      RequestLoopRepaint(loop);
      return {LoopStepKind::Tick, now};
    case PumpStepKind::Wait:
      break;
  }
  return {LoopStepKind::Wait, step.waitUntil};
}

void PaintGameFrame(GameLoop& loop, BackBuffer& backBuffer) {
  PaintGameFrame(loop, backBuffer.data());
}

void PaintGameFrame(GameLoop& loop, Pixel* pixels) {
  PaintWorldFrame(*loop.world, loop.resources, pixels, &loop.background);
  // One frame counted each paint; loop.background is handed on as the kept background pixels.
  ++loop.frames;
}

void PaintWorldFrame(GameWorld& world, ResourceTable resources, BackBuffer& backBuffer,
                     BackgroundPixels* kept) {
  PaintWorldFrame(world, resources, backBuffer.data(), kept);
}

void PaintWorldFrame(GameWorld& world, ResourceTable resources, Pixel* pixels,
                     BackgroundPixels* kept) {
  FrameCanvas canvas;
  // The canvas wraps the caller's pixels only for this frame; RunFrame both draws and moves the
  // world one step, so every paint advances the game.
  OpenFrameCanvas(canvas, resources, pixels, kept);
  RunFrame(world, canvas);
  ReleaseFrameCanvas(canvas);
}
