// The shells' one input model (see input_model.h).
//
// Directions, from a stick or from a finger on the d-pad, are read in eight sectors of 45
// degrees: an axis holds its arrow while the direction lies within 67.5 degrees of it, so straight
// ahead holds one arrow and a diagonal two, as a d-pad's rocker does.
#include "shell/controls/input_model.h"

#include <cmath>

namespace {

// tan(67.5 degrees): an axis counts while the other is at most this many times it.
constexpr float kSectorSlope = 2.41421356f;

ArrowKeys Union(ArrowKeys a, ArrowKeys b) {
  return {a.up || b.up, a.down || b.down, a.left || b.left, a.right || b.right};
}

// The arrows a direction (x right, y down) points at; nothing within `deadZone` of the centre.
ArrowKeys ArrowsToward(float x, float y, float deadZone) {
  if (x * x + y * y < deadZone * deadZone) return {};
  const float ax = std::fabs(x), ay = std::fabs(y);
  const bool xCounts = ax * kSectorSlope > ay;
  const bool yCounts = ay * kSectorSlope > ax;
  return {yCounts && y < 0, yCounts && y > 0, xCounts && x < 0, xCounts && x > 0};
}

void SetArrow(ArrowKeys& arrows, InputKey key, bool down) {
  switch (key) {
    case InputKey::Up:
      arrows.up = down;
      break;
    case InputKey::Down:
      arrows.down = down;
      break;
    case InputKey::Left:
      arrows.left = down;
      break;
    case InputKey::Right:
      arrows.right = down;
      break;
    default:
      break;
  }
}

bool IsArrow(InputKey key) {
  return key == InputKey::Up || key == InputKey::Down || key == InputKey::Left ||
         key == InputKey::Right;
}

PadHold* FindPad(InputModel& model, int32_t id) {
  for (PadHold& pad : model.pads)
    if (pad.plugged && pad.id == id) return &pad;
  return nullptr;
}

FingerHold* FindFinger(InputModel& model, int32_t id) {
  for (FingerHold& finger : model.fingers)
    if (finger.down && finger.id == id) return &finger;
  return nullptr;
}

// Whether any pad or finger holds its fire button now.
bool AnyFireHeld(const InputModel& model) {
  for (const PadHold& pad : model.pads)
    if (pad.plugged && pad.fireHeld) return true;
  for (const FingerHold& finger : model.fingers)
    if (finger.down && finger.control == TouchControl::Fire && finger.on) return true;
  return false;
}

// A fire button went down: it fires at once, as a key-down does, and the repeat's delay starts
// over, whichever button was held before.
InputAction PressFire(InputModel& model, uint64_t now) {
  model.fireHeld = true;
  model.fireRepeatDue = now + kFireRepeatDelayMs;
  InputAction action;
  action.spaceDowns = 1;
  return action;
}

// A fire button went up: the repeat goes on while another is still held.
void LetGoOfFire(InputModel& model) {
  model.fireHeld = AnyFireHeld(model);
}

// Where a finger is now, in its control's box: on it or slid off, and what it holds there.
void Follow(FingerHold& finger, float x, float y) {
  finger.on = x >= 0 && x < 1 && y >= 0 && y < 1;
  finger.arrows = finger.on && finger.control == TouchControl::Dpad
                      ? ArrowsToward(2 * x - 1, 2 * y - 1, kTouchPadDeadZone)
                      : ArrowKeys{};
}

}  // namespace

// ---- Keys --------------------------------------------------------------------------------------

InputAction KeyDown(InputModel& model, InputKey key, bool altHeld, bool repeat, uint64_t) {
  InputAction action;
  if (IsArrow(key)) {
    SetArrow(model.keys, key, true);
  } else if (key == InputKey::Space) {
    action.spaceDowns = 1;
    action.altHeld = altHeld;
  } else if (key == InputKey::Fullscreen) {
    action.toggleFullscreen = !repeat;
  } else if (key == InputKey::Mute) {
    action.toggleMute = !repeat;
  }
  return action;
}

void KeyUp(InputModel& model, InputKey key) {
  SetArrow(model.keys, key, false);
}

void SetKeyArrows(InputModel& model, ArrowKeys held) {
  model.keys = held;
}

// ---- Pads --------------------------------------------------------------------------------------

void PlugPad(InputModel& model, int32_t id) {
  if (FindPad(model, id) != nullptr) return;  // told twice: SDL reports pads at start-up too
  for (PadHold& pad : model.pads) {
    if (pad.plugged) continue;
    pad = PadHold{};
    pad.plugged = true;
    pad.id = id;
    return;
  }
}

void UnplugPad(InputModel& model, int32_t id) {
  PadHold* pad = FindPad(model, id);
  if (pad == nullptr) return;
  *pad = PadHold{};
  LetGoOfFire(model);
}

InputAction PadButtonChanged(InputModel& model, int32_t id, PadButton button, bool down,
                             uint64_t now) {
  InputAction action;
  PadHold* pad = FindPad(model, id);
  if (pad == nullptr) return action;
  switch (button) {
    case PadButton::DpadUp:
      pad->dpad.up = down;
      break;
    case PadButton::DpadDown:
      pad->dpad.down = down;
      break;
    case PadButton::DpadLeft:
      pad->dpad.left = down;
      break;
    case PadButton::DpadRight:
      pad->dpad.right = down;
      break;
    case PadButton::South:
      if (down == pad->fireHeld) break;
      pad->fireHeld = down;
      if (down) return PressFire(model, now);
      LetGoOfFire(model);
      break;
    case PadButton::Start:
      action.toggleFullscreen = down;
      break;
    case PadButton::Back:
      action.toggleMute = down;
      break;
    case PadButton::Other:
      break;
  }
  return action;
}

void PadStickMoved(InputModel& model, int32_t id, float x, float y) {
  PadHold* pad = FindPad(model, id);
  if (pad == nullptr) return;
  pad->stickX = x;
  pad->stickY = y;
}

// ---- Touch -------------------------------------------------------------------------------------

InputAction FingerDown(InputModel& model, int32_t id, TouchControl control, float x, float y,
                       uint64_t now) {
  FingerHold* finger = FindFinger(model, id);
  if (finger == nullptr) {
    for (FingerHold& free : model.fingers) {
      if (free.down) continue;
      finger = &free;
      break;
    }
  }
  if (finger == nullptr) return {};  // more fingers than a player has
  *finger = FingerHold{};
  finger->down = true;
  finger->id = id;
  finger->control = control;
  Follow(*finger, x, y);
  if (control == TouchControl::Fire && finger->on) return PressFire(model, now);
  LetGoOfFire(model);  // the same finger put down again elsewhere, its lift never told
  return {};
}

InputAction FingerMoved(InputModel& model, int32_t id, float x, float y, uint64_t now) {
  FingerHold* finger = FindFinger(model, id);
  if (finger == nullptr) return {};
  const bool wasOn = finger->on;
  Follow(*finger, x, y);
  if (finger->control != TouchControl::Fire || finger->on == wasOn) return {};
  if (finger->on) return PressFire(model, now);  // slid back onto the button
  LetGoOfFire(model);
  return {};
}

void FingerUp(InputModel& model, int32_t id) {
  FingerHold* finger = FindFinger(model, id);
  if (finger == nullptr) return;
  *finger = FingerHold{};
  LetGoOfFire(model);
}

ArrowKeys TouchArrows(const InputModel& model) {
  ArrowKeys held;
  for (const FingerHold& finger : model.fingers)
    if (finger.down) held = Union(held, finger.arrows);
  return held;
}

bool TouchFireHeld(const InputModel& model) {
  for (const FingerHold& finger : model.fingers)
    if (finger.down && finger.control == TouchControl::Fire && finger.on) return true;
  return false;
}

// ---- All sources -------------------------------------------------------------------------------

void ReleaseAll(InputModel& model) {
  model.keys = {};
  for (PadHold& pad : model.pads) {
    if (!pad.plugged) continue;
    const int32_t id = pad.id;
    pad = PadHold{};
    pad.plugged = true;
    pad.id = id;
  }
  model.fingers = {};
  model.fireHeld = false;
}

ArrowKeys HeldArrows(const InputModel& model) {
  ArrowKeys held = Union(model.keys, TouchArrows(model));
  for (const PadHold& pad : model.pads) {
    if (!pad.plugged) continue;
    held = Union(held, pad.dpad);
    held = Union(held, ArrowsToward(pad.stickX, pad.stickY, kStickDeadZone));
  }
  return held;
}

InputAction TakeFireRepeat(InputModel& model, uint64_t now) {
  InputAction action;
  if (!model.fireHeld || now < model.fireRepeatDue) return action;
  action.spaceDowns = 1;
  // The next repeat on its grid after now: a late repeat is one repeat, not several.
  model.fireRepeatDue +=
      ((now - model.fireRepeatDue) / kFireRepeatPeriodMs + 1) * kFireRepeatPeriodMs;
  return action;
}

uint64_t NextFireRepeat(const InputModel& model) {
  return model.fireHeld ? model.fireRepeatDue : UINT64_MAX;
}
