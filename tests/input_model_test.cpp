// The shells' one input model (shell/controls/input_model.h): how keys, pads and fingers become
// held arrows and space key-downs. Time is the test's own clock, handed to the model as `now`; the
// numbers a player feels are written here as the player feels them (500 ms, 30 a second, the
// stick's 0.25 and the touch d-pad's 0.2 dead zones), so a changed constant shows here.
#include "shell/controls/input_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int32_t kPad = 7;     // a pad's name, as a shell gives it
constexpr int32_t kFinger = 3;  // a finger's name
constexpr uint64_t kStart = 10000;

constexpr ArrowKeys kNone{};
constexpr ArrowKeys kUp{.up = true};
constexpr ArrowKeys kDown{.down = true};
constexpr ArrowKeys kLeft{.left = true};
constexpr ArrowKeys kRight{.right = true};

ArrowKeys operator|(ArrowKeys a, ArrowKeys b) {
  return {a.up || b.up, a.down || b.down, a.left || b.left, a.right || b.right};
}

std::string Named(ArrowKeys a) {
  std::string name;
  if (a.up) name += "up ";
  if (a.down) name += "down ";
  if (a.left) name += "left ";
  if (a.right) name += "right ";
  return name.empty() ? "none" : name;
}

// A shell around the model: it hands over each input at the clock's time, counts the space
// key-downs the game was given, and takes every fire repeat when it is due.
class InputModelTest : public ::testing::Test {
 protected:
  void Take(InputAction action) { fired += action.spaceDowns; }

  // The shell's loop until `until`: each repeat taken at the moment it is due.
  void RunUntil(uint64_t until) {
    for (uint64_t due = NextFireRepeat(model); due <= until; due = NextFireRepeat(model)) {
      now = due;
      Take(TakeFireRepeat(model, now));
    }
    now = until;
  }

  std::string Held() const { return Named(HeldArrows(model)); }

  InputModel model;
  uint64_t now = kStart;
  int fired = 0;
};

// A held fire button, a pad's or the touch one, fires like a held space bar: once at the press,
// again at 500 ms, then 30 a second, and nothing once it is let go.
TEST_F(InputModelTest, HeldFireFiresAtOnceThenAt500MsThen30ASecond) {
  struct Source {
    const char* name;
    std::function<InputAction(InputModel&, uint64_t)> press;
    std::function<void(InputModel&)> release;
  };
  const std::vector<Source> sources = {
      {"a pad's south button",
       [](InputModel& m, uint64_t t) {
         return PadButtonChanged(m, kPad, PadButton::South, true, t);
       },
       [](InputModel& m) { PadButtonChanged(m, kPad, PadButton::South, false, 0); }},
      {"a finger on the fire button",
       [](InputModel& m, uint64_t t) {
         return FingerDown(m, kFinger, TouchControl::Fire, 0.5f, 0.5f, t);
       },
       [](InputModel& m) { FingerUp(m, kFinger); }},
  };
  for (const Source& source : sources) {
    SCOPED_TRACE(source.name);
    model = InputModel{};
    PlugPad(model, kPad);
    fired = 0;
    now = kStart;
    const uint64_t pressed = now;
    Take(source.press(model, now));
    EXPECT_EQ(fired, 1) << "the press fires at once";
    RunUntil(pressed + 499);
    EXPECT_EQ(fired, 1) << "nothing more until 499 ms";
    RunUntil(pressed + 500);
    EXPECT_EQ(fired, 2) << "the first repeat at 500 ms";
    RunUntil(pressed + 1500);
    EXPECT_EQ(fired, 2 + 30) << "then exactly 30 in the following second";
    source.release(model);
    EXPECT_EQ(NextFireRepeat(model), UINT64_MAX);
    RunUntil(now + 2000);
    EXPECT_EQ(fired, 32) << "let go: no more";

    // A new press fires at once and waits its own 500 ms.
    const uint64_t again = now;
    Take(source.press(model, now));
    EXPECT_EQ(fired, 33);
    RunUntil(again + 499);
    EXPECT_EQ(fired, 33);
    RunUntil(again + 500);
    EXPECT_EQ(fired, 34);
    source.release(model);
  }
}

// A shell that comes late to a due repeat (a busy spell) fires once, as a late key repeat does,
// and the next one is back on its 33 ms cadence.
TEST_F(InputModelTest, ALateTurnFiresOnceNotABurst) {
  PlugPad(model, kPad);
  Take(PadButtonChanged(model, kPad, PadButton::South, true, now));
  now = kStart + 2000;  // some 45 repeats were due meanwhile
  Take(TakeFireRepeat(model, now));
  EXPECT_EQ(fired, 2) << "one repeat for the whole late spell";
  Take(TakeFireRepeat(model, now));
  EXPECT_EQ(fired, 2);
  const uint64_t next = NextFireRepeat(model);
  EXPECT_GT(next, now);
  EXPECT_LE(next, now + 33) << "the next within one 33 ms period";
}

// The left stick holds arrows past a quarter of its travel, by its direction in eight sectors of
// 45 degrees: straight holds one arrow, a diagonal two.
TEST_F(InputModelTest, StickHoldsArrowsPastAQuarterOfItsTravelInEightSectors) {
  struct Case {
    const char* name;
    float x, y;
    ArrowKeys held;
  };
  const Case cases[] = {
      {"at rest", 0, 0, kNone},
      {"0.24 of its travel right: inside the dead zone", 0.24f, 0, kNone},
      {"0.26 right: past it", 0.26f, 0, kRight},
      {"0.26 up", 0, -0.26f, kUp},
      {"all the way left", -1, 0, kLeft},
      {"all the way down", 0, 1, kDown},
      {"0.24 of its travel on a diagonal: inside", 0.17f, 0.17f, kNone},
      {"down and right", 0.7f, 0.7f, kDown | kRight},
      {"up and left", -0.7f, -0.7f, kUp | kLeft},
      {"up and right", 0.7f, -0.7f, kUp | kRight},
      {"down and left", -0.7f, 0.7f, kDown | kLeft},
      {"20 degrees below right: still straight right", 0.94f, 0.34f, kRight},
      {"25 degrees below right: the diagonal", 0.906f, 0.423f, kDown | kRight},
      {"20 degrees right of down: still straight down", 0.34f, 0.94f, kDown},
  };
  PlugPad(model, kPad);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PadStickMoved(model, kPad, c.x, c.y);
    EXPECT_EQ(Held(), Named(c.held));
  }
  EXPECT_EQ(fired, 0);
}

// A finger on the touch d-pad holds the arrows its place points at from the centre, in the same
// eight sectors; nearer the centre than a fifth of the pad's radius it holds nothing.
TEST_F(InputModelTest, TouchDpadHoldsTheArrowsItsPlacePointsAt) {
  struct Case {
    const char* name;
    float x, y;  // in the d-pad's box, 0 .. 1 from its top left
    ArrowKeys held;
  };
  const Case cases[] = {
      {"the centre", 0.5f, 0.5f, kNone},
      {"0.18 of the radius right: inside the dead zone", 0.59f, 0.5f, kNone},
      {"0.22 of the radius right: past it", 0.61f, 0.5f, kRight},
      {"0.18 of the radius up: inside", 0.5f, 0.41f, kNone},
      {"0.22 of the radius up", 0.5f, 0.39f, kUp},
      {"the left edge", 0.02f, 0.5f, kLeft},
      {"the bottom edge", 0.5f, 0.98f, kDown},
      {"the top right corner", 0.9f, 0.1f, kUp | kRight},
      {"the bottom left corner", 0.1f, 0.9f, kDown | kLeft},
      {"the top left corner", 0.1f, 0.1f, kUp | kLeft},
      {"the bottom right corner", 0.9f, 0.9f, kDown | kRight},
      {"right and a little up: still straight right", 0.9f, 0.4f, kRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Take(FingerDown(model, kFinger, TouchControl::Dpad, c.x, c.y, now));
    EXPECT_EQ(Held(), Named(c.held));
    EXPECT_EQ(Named(TouchArrows(model)), Named(c.held)) << "the d-pad lights what it holds";
    FingerUp(model, kFinger);
    EXPECT_EQ(Held(), "none");
    // Slid there from the centre, the same.
    Take(FingerDown(model, kFinger, TouchControl::Dpad, 0.5f, 0.5f, now));
    Take(FingerMoved(model, kFinger, c.x, c.y, now));
    EXPECT_EQ(Held(), Named(c.held));
    FingerUp(model, kFinger);
  }
  EXPECT_EQ(fired, 0) << "the d-pad fires nothing";
}

// A finger that slides off the control it started on holds nothing there; slid back it holds
// again, and back on the fire button it fires at once and starts its own 500 ms.
TEST_F(InputModelTest, AFingerSlidingOffAControlHoldsNothing) {
  Take(FingerDown(model, kFinger, TouchControl::Dpad, 0.9f, 0.5f, now));
  EXPECT_EQ(Held(), "right ");
  Take(FingerMoved(model, kFinger, 1.3f, 0.5f, now));
  EXPECT_EQ(Held(), "none") << "slid off to the right";
  Take(FingerMoved(model, kFinger, 0.9f, -0.2f, now));
  EXPECT_EQ(Held(), "none") << "off above";
  Take(FingerMoved(model, kFinger, 0.9f, 0.5f, now));
  EXPECT_EQ(Held(), "right ") << "back on the d-pad";
  FingerUp(model, kFinger);

  Take(FingerDown(model, kFinger, TouchControl::Fire, 0.5f, 0.5f, now));
  Take(FingerMoved(model, kFinger, 0.6f, 0.4f, now));
  EXPECT_EQ(fired, 1) << "moving on the button fires nothing more";
  Take(FingerMoved(model, kFinger, 1.2f, 0.5f, now + 100));
  EXPECT_FALSE(TouchFireHeld(model));
  RunUntil(kStart + 2000);
  EXPECT_EQ(fired, 1) << "slid off the fire button: no repeats";
  Take(FingerMoved(model, kFinger, 0.5f, 0.5f, now));
  EXPECT_TRUE(TouchFireHeld(model));
  EXPECT_EQ(fired, 2) << "slid back on: it fires again at once";
  RunUntil(kStart + 2499);
  EXPECT_EQ(fired, 2);
  RunUntil(kStart + 2500);
  EXPECT_EQ(fired, 3) << "and repeats 500 ms later";

  // Put down again on the d-pad (its lift never came): the fire it held is let go.
  Take(FingerDown(model, kFinger, TouchControl::Dpad, 0.5f, 0.5f, now));
  EXPECT_EQ(NextFireRepeat(model), UINT64_MAX);
  EXPECT_FALSE(TouchFireHeld(model));
}

// Every source holds its arrows and its fire apart; the game is given their union, so letting go
// on one never releases what another still holds.
TEST_F(InputModelTest, SourcesHoldTogetherAndLetGoApart) {
  PlugPad(model, kPad);
  Take(KeyDown(model, InputKey::Up, false, false, now));
  PadButtonChanged(model, kPad, PadButton::DpadUp, true, now);
  Take(FingerDown(model, kFinger, TouchControl::Dpad, 0.5f, 0.1f, now));
  PadStickMoved(model, kPad, 1, 0);
  EXPECT_EQ(Held(), "up right ");
  KeyUp(model, InputKey::Up);
  EXPECT_EQ(Held(), "up right ") << "the key's up does not release the pad's Up";
  SetKeyArrows(model, kNone);
  EXPECT_EQ(Held(), "up right ") << "nor does the polled keyboard";
  PadButtonChanged(model, kPad, PadButton::DpadUp, false, now);
  EXPECT_EQ(Held(), "up right ") << "the finger still holds Up";
  FingerUp(model, kFinger);
  EXPECT_EQ(Held(), "right ") << "the stick still holds Right";
  PadStickMoved(model, kPad, 0, 0);
  EXPECT_EQ(Held(), "none");
  SetKeyArrows(model, kDown | kLeft);
  EXPECT_EQ(Held(), "down left ") << "the polled keyboard holds alone";

  // Two fire buttons held: the repeat goes on until both are let go.
  Take(PadButtonChanged(model, kPad, PadButton::South, true, now));
  Take(FingerDown(model, kFinger, TouchControl::Fire, 0.5f, 0.5f, now));
  EXPECT_EQ(fired, 2) << "each press fires";
  FingerUp(model, kFinger);
  RunUntil(kStart + 500);
  EXPECT_EQ(fired, 3) << "the pad's button still repeats";
  PadButtonChanged(model, kPad, PadButton::South, false, now);
  RunUntil(kStart + 2000);
  EXPECT_EQ(fired, 3);
}

// A pad taken away lets go of all it held, arrows and the fire's repeat; buttons from it count no
// more, and plugged in again it starts afresh. Other pads keep what they hold.
TEST_F(InputModelTest, UnpluggingAPadLetsGoOfWhatItHeld) {
  constexpr int32_t kOther = 2;
  PlugPad(model, kPad);
  PlugPad(model, kOther);
  PadButtonChanged(model, kPad, PadButton::DpadRight, true, now);
  PadStickMoved(model, kPad, 0, -1);
  Take(PadButtonChanged(model, kPad, PadButton::South, true, now));
  PadButtonChanged(model, kOther, PadButton::DpadLeft, true, now);
  EXPECT_EQ(Held(), "up left right ");
  UnplugPad(model, kPad);
  EXPECT_EQ(Held(), "left ") << "only the other pad's arrow";
  EXPECT_EQ(NextFireRepeat(model), UINT64_MAX);
  RunUntil(kStart + 2000);
  EXPECT_EQ(fired, 1) << "the fire it held repeats no more";
  Take(PadButtonChanged(model, kPad, PadButton::South, true, now));
  PadButtonChanged(model, kPad, PadButton::DpadDown, true, now);
  EXPECT_EQ(fired, 1) << "a pad that is gone fires nothing";
  EXPECT_EQ(Held(), "left ");
  PlugPad(model, kPad);
  EXPECT_EQ(Held(), "left ") << "plugged in again, it holds nothing yet";
  Take(PadButtonChanged(model, kPad, PadButton::South, true, now));
  EXPECT_EQ(fired, 2) << "and its button fires";
}

// The window lost the keyboard or the page was hidden: keys, buttons, sticks and fingers are let
// go, the repeat stops, and the pads stay plugged in.
TEST_F(InputModelTest, ReleaseAllLetsGoOfEverythingButKeepsPadsPlugged) {
  PlugPad(model, kPad);
  Take(KeyDown(model, InputKey::Up, false, false, now));
  PadButtonChanged(model, kPad, PadButton::DpadLeft, true, now);
  PadStickMoved(model, kPad, 0, 1);
  Take(PadButtonChanged(model, kPad, PadButton::South, true, now));
  Take(FingerDown(model, kFinger, TouchControl::Fire, 0.5f, 0.5f, now));
  Take(FingerDown(model, kFinger + 1, TouchControl::Dpad, 0.9f, 0.5f, now));
  EXPECT_EQ(Held(), "up down left right ");
  ReleaseAll(model);
  EXPECT_EQ(Held(), "none");
  EXPECT_EQ(Named(TouchArrows(model)), "none");
  EXPECT_FALSE(TouchFireHeld(model));
  EXPECT_EQ(NextFireRepeat(model), UINT64_MAX);
  RunUntil(kStart + 2000);
  EXPECT_EQ(fired, 2) << "no repeats after the blur";
  Take(PadButtonChanged(model, kPad, PadButton::South, true, now));
  PadButtonChanged(model, kPad, PadButton::DpadDown, true, now);
  EXPECT_EQ(fired, 3) << "the pad is still plugged in: a new press fires";
  EXPECT_EQ(Held(), "down ");
}

// What each key and button asks of the shell: space fires on every key-down, Alt+Space as a
// space-down with Alt held; Fullscreen and Mute act on a first key-down only, never on the key's
// auto-repeat; a pad's Start and Back on their press only.
TEST_F(InputModelTest, KeysAndButtonsAskForSpaceDownsAndTheSwitches) {
  struct Case {
    const char* name;
    std::function<InputAction(InputModel&)> input;
    int spaceDowns;
    bool altHeld, toggleFullscreen, toggleMute;
  };
  const Case cases[] = {
      {"space", [](InputModel& m) { return KeyDown(m, InputKey::Space, false, false, 0); }, 1,
       false, false, false},
      {"space's auto-repeat",
       [](InputModel& m) { return KeyDown(m, InputKey::Space, false, true, 0); }, 1, false, false,
       false},
      {"Alt+Space", [](InputModel& m) { return KeyDown(m, InputKey::Space, true, false, 0); }, 1,
       true, false, false},
      {"the fullscreen key",
       [](InputModel& m) { return KeyDown(m, InputKey::Fullscreen, false, false, 0); }, 0, false,
       true, false},
      {"its auto-repeat",
       [](InputModel& m) { return KeyDown(m, InputKey::Fullscreen, false, true, 0); }, 0, false,
       false, false},
      {"M", [](InputModel& m) { return KeyDown(m, InputKey::Mute, false, false, 0); }, 0, false,
       false, true},
      {"M's auto-repeat", [](InputModel& m) { return KeyDown(m, InputKey::Mute, false, true, 0); },
       0, false, false, false},
      {"an arrow", [](InputModel& m) { return KeyDown(m, InputKey::Left, false, false, 0); }, 0,
       false, false, false},
      {"another key", [](InputModel& m) { return KeyDown(m, InputKey::Other, true, false, 0); }, 0,
       false, false, false},
      {"a pad's south button",
       [](InputModel& m) { return PadButtonChanged(m, kPad, PadButton::South, true, 0); }, 1, false,
       false, false},
      {"Start", [](InputModel& m) { return PadButtonChanged(m, kPad, PadButton::Start, true, 0); },
       0, false, true, false},
      {"Start let go",
       [](InputModel& m) { return PadButtonChanged(m, kPad, PadButton::Start, false, 0); }, 0,
       false, false, false},
      {"Back", [](InputModel& m) { return PadButtonChanged(m, kPad, PadButton::Back, true, 0); }, 0,
       false, false, true},
      {"Back let go",
       [](InputModel& m) { return PadButtonChanged(m, kPad, PadButton::Back, false, 0); }, 0, false,
       false, false},
      {"another button",
       [](InputModel& m) { return PadButtonChanged(m, kPad, PadButton::Other, true, 0); }, 0, false,
       false, false},
      {"Start on a pad that is not plugged in",
       [](InputModel& m) { return PadButtonChanged(m, kPad + 1, PadButton::Start, true, 0); }, 0,
       false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputModel fresh;
    PlugPad(fresh, kPad);
    const InputAction action = c.input(fresh);
    EXPECT_EQ(action.spaceDowns, c.spaceDowns);
    EXPECT_EQ(action.altHeld, c.altHeld);
    EXPECT_EQ(action.toggleFullscreen, c.toggleFullscreen);
    EXPECT_EQ(action.toggleMute, c.toggleMute);
  }
}

}  // namespace
