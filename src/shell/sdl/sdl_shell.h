// The Linux program's shell on SDL2: what its files share.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "shell/controls/settings.h"

// Milliseconds of the monotonic clock: the pump's time, and the tick count's source.
uint64_t MonotonicMs();

// Readies the sound cues; the one audio device for them (44100 Hz, stereo, 16-bit) is opened at
// the first cue, by ServeSoundCues. Called once, on the user-interface thread, after SDL_Init and
// before the game window.
void OpenSoundCues();

// The sound device's part of the loop, on the user-interface thread at `now` (MonotonicMs): opens
// the device for a cue that waits for one, and closes it once it has been silent for 3 s. Without
// a device the cues are silent and the game goes on; nothing is reported. Returns when it needs
// the loop again (UINT64_MAX: not before the next cue, whose start wakes the loop).
uint64_t ServeSoundCues(uint64_t now);

// Stops the cues and closes the device. Called once, when the game ends.
void CloseSoundCues();

// The player's mute (M, a pad's Back, and the settings at start): muting cuts the cue playing now,
// and while muted a cue asked for plays nothing; unmuted, the next cue sounds as usual. Called on
// the user-interface thread; cues start there and on the timed events' threads.
void SetCuesMuted(bool muted);
bool CuesMuted();

// The window class the desktop entry names (its StartupWMClass): set before SDL starts its video.
void NameWindowClass();

// Puts the flyer icon, embedded in the program, on the window.
void SetWindowIcon(SDL_Window* window);

// A fullscreen window on an X display that no window manager runs: made to cover its display, as a
// window manager would. Called once, right after the window is made.
void CoverScreenWithoutWindowManager(SDL_Window* window);

// SIGINT and SIGTERM (unless the process was started ignoring one): until RunGameWindow's loop
// runs they end the process at once with exit code 0, since nothing reads SDL's quit event before
// then (SDL 2.26 can wait for ever inside window creation for a window manager that never shows the
// window); from then on they end the loop. Called first thing, before SDL starts.
void CatchStopSignals();

// Runs the game in `window`, its scene shown `scale` times the size, until it is closed or the
// process gets SIGINT or SIGTERM: the creation steps, then the message pump. Returns when the game
// is over. `remembered` are the settings as the player last left them; each switch (mute,
// fullscreen) changes them and writes them to `settingsPath` (none when empty).
void RunGameWindow(SDL_Window* window, int scale, const PlayerSettings& remembered,
                   const std::string& settingsPath);
