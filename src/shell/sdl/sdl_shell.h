// The Linux program's shell on SDL2: what its files share.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "shell/controls/settings.h"

// Milliseconds of the monotonic clock: the pump's time, and the tick count's source.
uint64_t MonotonicMs();

// Opens the one audio device for the cues (44100 Hz, stereo, 16-bit). Without a device the cues
// are silent and the game goes on; nothing is reported. Called once, before the game window.
void OpenSoundCues();

// Stops the cues and closes the device; a cue started afterwards, from any thread, is silent.
// Called once, when the game ends.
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

// Runs the game in `window`, its scene shown `scale` times the size, until it is closed (or the
// process is asked to stop): the creation steps, then the message pump. Returns when the game is
// over. `remembered` are the settings as the player last left them; each switch (mute,
// fullscreen) changes them and writes them to `settingsPath` (none when empty).
void RunGameWindow(SDL_Window* window, int scale, const PlayerSettings& remembered,
                   const std::string& settingsPath);
