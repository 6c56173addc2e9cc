// Gamepads, through SDL's game controller API, handed to the shells' one input model
// (shell/controls/input_model.h): this file opens and closes the pads and translates SDL's events
// into the model's calls. What a button or the stick means (the dead zone, the held fire's repeat,
// letting go on unplug) is the model's alone. Pads come and go while the game runs.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "shell/controls/input_model.h"

// Starts SDL's game controllers with the mappings SDL ships, SDL_GAMECONTROLLERCONFIG from the
// environment (SDL reads it) and a gamecontrollerdb.txt beside the program, if there is one: a
// plain file of at most 4 MiB and 10,000 lines; any other is skipped with one line on stderr. The
// pads already plugged in arrive as device-added events. Nothing here wakes the program: the loop
// looks at the pads itself, once a pass (SDL_HINT_AUTO_UPDATE_JOYSTICKS is off).
void OpenPadInput();

// One event at `now` for `model`: a pad added (opened and plugged in) or removed (closed and let
// go of), a button, or the left stick moved. Returns what the model asks of the shell; any other
// event asks nothing.
InputAction HandlePadEvent(InputModel& model, const SDL_Event& event, uint64_t now);
