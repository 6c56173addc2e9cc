// The browser page's shell: what its C++ files share. What it shares with the page's script is
// page_seam.h.
//
// The page runs on the browser's one thread. The page's script calls the game's entry functions
// (page_seam.h) on timers and on input; the timed events run as fibers that only those entry
// functions resume. Nothing here blocks: a wait is a timer the script sets.
#pragma once

#include <cstdint>

#include "game/flyer.h"
#include "shell/pump/game_loop.h"
#include "shell/soft/soft_canvas.h"

// ---- The clock and the timed events (clock_routines.cpp) ----------------------------------------

// Milliseconds of the page's monotonic clock (performance.now): the pump's time, and the tick
// count's source.
uint64_t PageNowMs();

// Resumes every timed-event routine whose sleep is over at `now`, earliest deadline first, each
// until its next sleep or its end. Called only from the game's entry functions, never from
// inside a routine.
void RunDueRoutines(uint64_t now);

// When the earliest sleeping routine is due; UINT64_MAX when none sleeps.
uint64_t NextRoutineDue();

// How many routines are alive (asleep, or started and not yet run).
int AliveRoutines();

// Bytes each alive routine holds: its record with its two stacks.
int RoutineFootprint();

// ---- The frame (present.cpp) --------------------------------------------------------------------

// Copies a finished frame to the page's 800 x 600 canvas (id "scene") at 1:1.
void ShowFrame(const BackBuffer& frame);

// ---- The input (page_input.cpp) -----------------------------------------------------------------

// main, once the game window exists: the page's input goes to `loop` from now on.
void StartPageInput(GameLoop& loop);

// web_turn: the pads read, then (once the due routines ran) the space key-downs the pads asked
// for and the held fire button's repeat due by `now`, handed to the game.
void ReadPagePads();
void HandHeldFire(uint64_t now);

// The arrows every source holds together: what the next controls tick polls.
ArrowKeys PageHeldArrows();

// When the held fire button fires again (UINT64_MAX: none is held).
uint64_t NextPageFire();

// The tab was hidden: every key, button and finger counts as let go.
void ReleasePageInput();

// ---- The player's settings (page_settings.cpp) --------------------------------------------------

// main, first: the settings kept by the page, or the defaults where there are none or they are
// not settings; the sound muted as they say.
void LoadPageSettings();

// M, the speaker button or a pad's Back: the sound off or on, shown and kept.
void TogglePageMute();

// ---- The sound cues (sound_cues.cpp) ------------------------------------------------------------

// While muted no cue starts and, on muting, the cue playing stops; the rules still ask for every
// cue.
void SetCuesMuted(bool muted);
