// What a player chooses and the game remembers between runs, and how it is written down: one
// setting a line, `name = value`. The Linux program keeps the text in a file of its own, the page
// in its localStorage; both read and write it here, so a setting means the same everywhere.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The largest settings text read: a real one is a few dozen bytes; anything longer is not ours.
constexpr size_t kMaxSettingsBytes = 4096;

// The largest scale a window may have (the Linux program's --scale).
constexpr int kMaxScale = 8;

struct PlayerSettings {
  bool muted = false;       // the cues silenced
  int scale = 1;            // the Linux window's scene, 1 to kMaxScale times 800 x 600
  bool fullscreen = false;  // the Linux program on the whole screen
};

// Reads `text` over `settings`: each known name with a good value sets its setting, unknown names
// are passed over (a later version's settings still load), blank lines and lines starting with '#'
// are comments. Returns false, and leaves `settings` untouched, when the text is not settings at
// all (too long, a line that is not `name = value`, a known name with a bad value).
bool ReadSettings(std::string_view text, PlayerSettings& settings);

// The text that ReadSettings reads back to `settings`.
std::string FormatSettings(const PlayerSettings& settings);
