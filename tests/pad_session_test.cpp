// Gamepads and the window keys through the Linux program's own event handling (game_session.h):
// a virtual controller that SDL maps as a game controller, its buttons and stick set as a player
// would, SDL's events handed to HandleGameEvent as the program's loop hands them, and the world
// looked at after the next controls ticks. Time is the test's own: the session is stepped on a
// clock that the test moves, and the event threads sleep on the virtual platform.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/world.h"
#include "shell/sdl/game_session.h"
#include "support/virtual_platform.h"

namespace {

constexpr int32_t kStart = 300;        // where the flyer is put for each case, both ways
constexpr int32_t kNoseX = 118;        // a bullet leaves the flyer here (x), ...
constexpr int32_t kNoseY = 20;         // ... and here (y)
constexpr int32_t kStep = 10;          // pixels a controls tick
constexpr uint64_t kOpenedAt = 10000;  // the session's clock at the window's creation

struct VirtualPad {
  SDL_Joystick* joystick = nullptr;  // the test's own handle, to set its buttons and axes
  SDL_JoystickID id = -1;
};

class PadSessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    // SDL drops pad events while none of the program's windows has the keyboard focus, and the
    // dummy driver's window never gets it; the played window has it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    OpenPadInput();
    ASSERT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u) << SDL_GetError();
    window = SDL_CreateWindow("pad test", 0, 0, 800, 600, SDL_WINDOW_RESIZABLE);
    ASSERT_NE(window, nullptr) << SDL_GetError();
  }
  static void TearDownTestSuite() {
    SDL_DestroyWindow(window);
    SDL_Quit();
  }

  void SetUp() override {
    ResetVirtualPlatform(5000);
    world = std::make_unique<GameWorld>();
    session = GameSession{};
    wasAtNose = {};
    fired = 0;
    now = kOpenedAt;
    OpenGameSession(session, window, *world, *backBuffer, 1, now);
    world->player.x = kStart;
    world->player.y = kStart;
    TakeEvents();
  }

  void TearDown() override {
    for (const VirtualPad& pad : pads)
      Unplug(pad);
    TakeEvents();
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0)
      SDL_SetWindowFullscreen(window, 0);
    TakeEvents();
    ResetVirtualPlatform();
  }

  // A virtual controller plugged in now, every button and axis of a game controller on it.
  VirtualPad PlugIn() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    VirtualPad pad;
    pad.joystick = SDL_JoystickOpen(index);
    EXPECT_NE(pad.joystick, nullptr) << SDL_GetError();
    pad.id = SDL_JoystickInstanceID(pad.joystick);
    pads.push_back(pad);
    TakeEvents();
    return pad;
  }

  void Unplug(const VirtualPad& pad) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) != pad.id) continue;
      SDL_JoystickClose(pad.joystick);
      SDL_JoystickDetachVirtual(i);
    }
    std::erase_if(pads, [&](const VirtualPad& p) { return p.id == pad.id; });
  }

  static void Press(const VirtualPad& pad, SDL_GameControllerButton button, bool down = true) {
    SDL_JoystickSetVirtualButton(pad.joystick, button, down ? 1 : 0);
  }
  static void Stick(const VirtualPad& pad, int16_t x, int16_t y) {
    SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTX, x);
    SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTY, y);
  }

  // Every waiting event through the program's event handling, as its loop does before a step.
  void TakeEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      ASSERT_TRUE(HandleGameEvent(session, event, now));
    NoteFreshBullets();
  }

  void Key(SDL_Keycode key, Uint16 mod, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(window);
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = mod;
    SDL_PushEvent(&event);
    TakeEvents();
  }

  // Steps the session, taking the events before each step, until the clock reads `until`.
  void RunUntil(uint64_t until) {
    for (;;) {
      TakeEvents();
      const uint64_t due = StepGameSession(session, now);
      NoteFreshBullets();
      if (due != 0) {
        if (due > until) break;
        now = due;
      }
    }
    now = until;
  }
  void RunFor(uint64_t milliseconds) { RunUntil(now + milliseconds); }

  // The controls tick after the current time, and a millisecond past it.
  uint64_t NextControlsTick() const {
    const uint64_t periods = (now - kOpenedAt) / kControlsPeriodMs + 1;
    return kOpenedAt + periods * kControlsPeriodMs + 1;
  }

  // Bullets fired so far: a slot that now holds a bullet at the flyer's nose and did not before.
  void NoteFreshBullets() {
    for (size_t i = 0; i < world->bullets.size(); ++i) {
      const BulletSlot& b = world->bullets[i];
      const bool atNose =
          b.alive != 0 && b.x == world->player.x + kNoseX && b.y == world->player.y + kNoseY;
      if (atNose && !wasAtNose[i]) ++fired;
      wasAtNose[i] = atNose;
    }
  }

  bool Fullscreen() const { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0; }

  static SDL_Window* window;
  std::unique_ptr<GameWorld> world;
  std::unique_ptr<BackBuffer> backBuffer = std::make_unique<BackBuffer>();
  GameSession session;
  uint64_t now = 0;
  std::vector<VirtualPad> pads;
  std::array<bool, 20> wasAtNose{};
  int fired = 0;
};

SDL_Window* PadSessionTest::window = nullptr;

// The d-pad and the left stick hold arrows, seen at each controls tick as held arrow keys are: a
// step of 10 px a tick on each held axis. The stick counts past a quarter of its travel (of 32767),
// by its direction in eight sectors of 45 degrees.
struct HeldCase {
  const char* name;
  std::vector<SDL_GameControllerButton> dpad;
  int16_t stickX, stickY;
  int32_t dx, dy;  // steps a tick
};

TEST_F(PadSessionTest, DpadAndStickHoldTheArrowsAtEachControlsTick) {
  const std::vector<HeldCase> cases = {
      {"d-pad up", {SDL_CONTROLLER_BUTTON_DPAD_UP}, 0, 0, 0, -1},
      {"d-pad left", {SDL_CONTROLLER_BUTTON_DPAD_LEFT}, 0, 0, -1, 0},
      {"d-pad down and right: a diagonal",
       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
       0,
       0,
       1,
       1},
      {"stick right, past the dead zone", {}, 20000, 0, 1, 0},
      {"stick all the way down", {}, 0, 32767, 0, 1},
      {"stick up and left: a diagonal", {}, -20000, -20000, -1, -1},
      {"stick right and a little down: still straight right", {}, 30000, 9000, 1, 0},
      {"stick down and a little right: still straight down", {}, 12000, 30000, 0, 1},
      {"stick inside the dead zone", {}, 7000, 3000, 0, 0},
      {"stick right at 0.24 of its travel: inside", {}, 7864, 0, 0, 0},
      {"stick right at 0.26 of its travel: past it", {}, 8520, 0, 1, 0},
      {"stick diagonal just inside the dead zone", {}, 5600, -5600, 0, 0},
      {"d-pad up and stick right together", {SDL_CONTROLLER_BUTTON_DPAD_UP}, 20000, 0, 1, -1},
  };
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    const VirtualPad pad = PlugIn();
    for (const SDL_GameControllerButton button : c.dpad)
      Press(pad, button);
    Stick(pad, c.stickX, c.stickY);
    TakeEvents();
    RunUntil(NextControlsTick());
    EXPECT_EQ(world->player.x, kStart + c.dx * kStep);
    EXPECT_EQ(world->player.y, kStart + c.dy * kStep);
    RunUntil(NextControlsTick());
    EXPECT_EQ(world->player.x, kStart + 2 * c.dx * kStep) << "held on: a step every tick";
    EXPECT_EQ(world->player.y, kStart + 2 * c.dy * kStep);
    // Let go: the next ticks leave the flyer where it is.
    for (const SDL_GameControllerButton button : c.dpad)
      Press(pad, button, false);
    Stick(pad, 0, 0);
    TakeEvents();
    RunUntil(NextControlsTick());
    RunUntil(NextControlsTick());
    EXPECT_EQ(world->player.x, kStart + 2 * c.dx * kStep) << "let go: no more steps";
    EXPECT_EQ(world->player.y, kStart + 2 * c.dy * kStep);
    EXPECT_EQ(fired, 0) << "steering fires nothing";
  }
}

// The south button fires on its press; held, it fires again as a held space bar repeats: the
// first repeat 500 ms after the press, then one every 33 ms, until it is let go.
TEST_F(PadSessionTest, SouthButtonFiresOnPressAndRepeatsWhileHeld) {
  const VirtualPad pad = PlugIn();
  const uint64_t pressed = now;
  Press(pad, SDL_CONTROLLER_BUTTON_A);
  TakeEvents();
  EXPECT_EQ(fired, 1) << "the press fires at once, before any tick";
  RunUntil(pressed + 499);
  EXPECT_EQ(fired, 1) << "no repeat before 500 ms";
  RunUntil(pressed + 500);
  EXPECT_EQ(fired, 2) << "the first repeat at 500 ms";
  RunUntil(pressed + 500 + 2 * 33);
  EXPECT_EQ(fired, 4) << "then one every 33 ms";
  RunUntil(pressed + 500 + 10 * 33 - 1);
  EXPECT_EQ(fired, 11) << "on a 33 ms grid: some 30 a second";
  RunUntil(pressed + 500 + 10 * 33);
  EXPECT_EQ(fired, 12);
  Press(pad, SDL_CONTROLLER_BUTTON_A, false);
  TakeEvents();
  RunFor(1000);
  EXPECT_EQ(fired, 12) << "let go: no more";

  // Two quick presses are two shots, and a new press starts its own 500 ms.
  Press(pad, SDL_CONTROLLER_BUTTON_A);
  TakeEvents();
  Press(pad, SDL_CONTROLLER_BUTTON_A, false);
  TakeEvents();
  RunFor(10);
  Press(pad, SDL_CONTROLLER_BUTTON_A);
  TakeEvents();
  EXPECT_EQ(fired, 14);
  RunFor(499);
  EXPECT_EQ(fired, 14) << "the second press waits its own 500 ms";
  // Other buttons fire nothing.
  Press(pad, SDL_CONTROLLER_BUTTON_A, false);
  Press(pad, SDL_CONTROLLER_BUTTON_B);
  Press(pad, SDL_CONTROLLER_BUTTON_X);
  Press(pad, SDL_CONTROLLER_BUTTON_Y);
  TakeEvents();
  RunFor(1000);
  EXPECT_EQ(fired, 14) << "B, X and Y fire nothing";
}

// A pad that goes away lets go of what it held: the flyer stops at the next tick and the held
// fire button fires no more. One that comes back is a pad again.
TEST_F(PadSessionTest, PadUnpluggedWhileHoldingLetsGo) {
  const VirtualPad pad = PlugIn();
  Press(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  Press(pad, SDL_CONTROLLER_BUTTON_A);
  TakeEvents();
  RunUntil(NextControlsTick());
  EXPECT_EQ(world->player.x, kStart + kStep);
  EXPECT_EQ(fired, 1);
  Unplug(pad);
  TakeEvents();
  RunUntil(NextControlsTick());
  RunFor(500 + 200);
  EXPECT_EQ(world->player.x, kStart + kStep) << "the arrow it held is let go";
  EXPECT_EQ(fired, 1) << "the fire button it held repeats no more";

  const VirtualPad again = PlugIn();
  Press(again, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  Press(again, SDL_CONTROLLER_BUTTON_A);
  TakeEvents();
  RunUntil(NextControlsTick());
  EXPECT_EQ(world->player.x, kStart) << "plugged in again, it steers";
  EXPECT_EQ(fired, 2) << "and fires";
}

// Two pads at once hold their arrows together; one going away leaves the other's.
TEST_F(PadSessionTest, TwoPadsHoldTheirArrowsTogether) {
  const VirtualPad first = PlugIn();
  const VirtualPad second = PlugIn();
  Press(first, SDL_CONTROLLER_BUTTON_DPAD_UP);
  Stick(second, 20000, 0);
  TakeEvents();
  RunUntil(NextControlsTick());
  EXPECT_EQ(world->player.x, kStart + kStep);
  EXPECT_EQ(world->player.y, kStart - kStep);
  Unplug(first);
  TakeEvents();
  RunUntil(NextControlsTick());
  EXPECT_EQ(world->player.x, kStart + 2 * kStep) << "the second pad still holds Right";
  EXPECT_EQ(world->player.y, kStart - kStep) << "the first pad's Up went with it";
}

// Start, F11 and Alt+Enter switch fullscreen on and off and reach the game as nothing else; a
// held F11's repeats do not switch again. Space fires, Alt+Space does not.
TEST_F(PadSessionTest, StartF11AndAltEnterSwitchFullscreenAndNothingElse) {
  const VirtualPad pad = PlugIn();
  ASSERT_FALSE(Fullscreen());
  Press(pad, SDL_CONTROLLER_BUTTON_START);
  TakeEvents();
  EXPECT_TRUE(Fullscreen()) << "Start: fullscreen";
  Press(pad, SDL_CONTROLLER_BUTTON_START, false);
  TakeEvents();
  EXPECT_TRUE(Fullscreen()) << "letting go of Start changes nothing";
  Press(pad, SDL_CONTROLLER_BUTTON_START);
  TakeEvents();
  EXPECT_FALSE(Fullscreen()) << "Start again: the window";

  Key(SDLK_F11, KMOD_NONE);
  EXPECT_TRUE(Fullscreen()) << "F11";
  Key(SDLK_F11, KMOD_NONE, 1);
  EXPECT_TRUE(Fullscreen()) << "a held F11's repeat switches nothing";
  Key(SDLK_RETURN, KMOD_LALT);
  EXPECT_FALSE(Fullscreen()) << "Alt+Enter";
  Key(SDLK_KP_ENTER, KMOD_RALT);
  EXPECT_TRUE(Fullscreen()) << "Alt+Enter on the keypad";
  Key(SDLK_RETURN, KMOD_NONE);
  EXPECT_TRUE(Fullscreen()) << "Enter alone switches nothing";
  Key(SDLK_SPACE, KMOD_LALT);
  RunUntil(NextControlsTick());
  EXPECT_EQ(fired, 0) << "none of them fired, nor did Alt+Space";
  EXPECT_EQ(world->player.x, kStart) << "none of them moved the flyer";
  EXPECT_EQ(world->player.y, kStart);
  Key(SDLK_SPACE, KMOD_NONE);
  EXPECT_EQ(fired, 1) << "Space fires";
}

// A pad's Back and the M key switch the sound off and on, on a first press only, and every switch
// (the sound, fullscreen) is noted in the player's settings for the program to keep. None of them
// reaches the game.
TEST_F(PadSessionTest, BackAndMSwitchTheSoundAndTheSwitchesAreNotedInTheSettings) {
  const VirtualPad pad = PlugIn();
  ASSERT_FALSE(session.settings.muted);
  Press(pad, SDL_CONTROLLER_BUTTON_BACK);
  TakeEvents();
  EXPECT_TRUE(session.settings.muted) << "Back: muted";
  EXPECT_TRUE(session.settingsChanged);
  session.settingsChanged = false;
  Press(pad, SDL_CONTROLLER_BUTTON_BACK, false);
  TakeEvents();
  EXPECT_TRUE(session.settings.muted) << "letting go of Back changes nothing";
  EXPECT_FALSE(session.settingsChanged);
  Key(SDLK_m, KMOD_NONE);
  EXPECT_FALSE(session.settings.muted) << "M: the sound on";
  EXPECT_TRUE(session.settingsChanged);
  session.settingsChanged = false;
  Key(SDLK_m, KMOD_NONE, 1);
  EXPECT_FALSE(session.settings.muted) << "a held M's repeat switches nothing";
  Key(SDLK_m, KMOD_LCTRL);
  EXPECT_FALSE(session.settings.muted) << "Ctrl+M is not M";
  EXPECT_FALSE(session.settingsChanged);

  Key(SDLK_F11, KMOD_NONE);
  EXPECT_TRUE(session.settings.fullscreen) << "fullscreen is noted";
  EXPECT_TRUE(session.settingsChanged);
  Press(pad, SDL_CONTROLLER_BUTTON_START);
  TakeEvents();
  EXPECT_FALSE(Fullscreen());
  EXPECT_FALSE(session.settings.fullscreen) << "and the window again";
  RunUntil(NextControlsTick());
  EXPECT_EQ(fired, 0) << "no switch fired";
  EXPECT_EQ(world->player.x, kStart) << "nor moved the flyer";
  EXPECT_EQ(world->player.y, kStart);
}

// The window losing the keyboard lets go of what the pads held: their releases would never come
// (SDL drops pad events while another window has the focus). The pad stays plugged in.
TEST_F(PadSessionTest, FocusLostLetsGoOfThePads) {
  const VirtualPad pad = PlugIn();
  Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  Press(pad, SDL_CONTROLLER_BUTTON_A);
  TakeEvents();
  RunUntil(NextControlsTick());
  EXPECT_EQ(world->player.y, kStart + kStep);
  EXPECT_EQ(fired, 1);
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.windowID = SDL_GetWindowID(window);
  event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&event);
  TakeEvents();
  RunUntil(NextControlsTick());
  RunFor(1000);
  EXPECT_EQ(world->player.y, kStart + kStep) << "Down is let go";
  EXPECT_EQ(fired, 1) << "the held fire repeats no more";
  Press(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  Press(pad, SDL_CONTROLLER_BUTTON_A, false);
  TakeEvents();
  Press(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
  Press(pad, SDL_CONTROLLER_BUTTON_A);
  TakeEvents();
  RunUntil(NextControlsTick());
  EXPECT_EQ(world->player.y, kStart) << "the pad still steers";
  EXPECT_EQ(fired, 2) << "and fires";
}

}  // namespace
