// The Linux program's settings file: what the player chose (mute, the scale, fullscreen), kept
// between runs in the desktop's usual place, as the text that shell/controls/settings.h reads and
// writes. A bad file never stops the game: it says so in one line and plays with the defaults.
#pragma once

#include <string>

#include "shell/controls/settings.h"

// Where the settings are kept: $XDG_CONFIG_HOME/quarvelingdrome/settings, or
// $HOME/.config/quarvelingdrome/settings when XDG_CONFIG_HOME is unset, empty or not absolute.
// Empty when neither names an absolute folder: then nothing is read or written.
std::string SettingsFilePath();

// Reads the file at `path` over `settings`, and returns whether it did. A missing file is the
// first run: false, silently. A file that cannot be read, is no regular file (a folder, a FIFO:
// never waited on), is larger than kMaxSettingsBytes or holds no settings: one line on stderr
// and false; `settings` are left as they were either way.
bool LoadSettingsFile(const std::string& path, PlayerSettings& settings);

// Writes `settings` whole to `path`: into a new file in the same folder (made if missing), then
// renamed over the old, so the file always holds the old settings or the new, never a part.
// Returns whether it did; a failure says so in one line on stderr and leaves the old file.
bool SaveSettingsFile(const std::string& path, const PlayerSettings& settings);
