// The sound cues on Web Audio: one cue at a time, a new one cutting off the one playing.
//
// The sounds are not in the WebAssembly: they are 0.45 MB of the page's compressed download, which
// would hold back the first frame. The page loads them as a script of their own,
// quarvelingdrome.sounds.js (whole RIFF WAVE images by cue number), once the first frame is on
// the screen, and sound.js plays a cue by its number. Browsers let a page make sound only after
// the player's first key press or click: until then, and in a browser without Web Audio, cues are
// silent and nothing is reported. Muted, the page starts no cue; the rules still ask for each.
#include <cstdint>

#include "game/platform.h"
#include "shell/web/page_seam.h"
#include "shell/web/web_shell.h"

namespace {

// Stands for a cue's bytes, which the page holds: a found cue is never null.
constexpr unsigned char kOnThePage[1] = {};

bool muted = false;

}  // namespace

void SetCuesMuted(bool mute) {
  if (mute && !muted) page_stop_cue();
  muted = mute;
}

// Every cue the game names is one of the page's sounds; its number travels in the handle.
CueWave SysFindCue(CueId cue) {
  return {kOnThePage, 0, reinterpret_cast<void*>(static_cast<uintptr_t>(cue))};
}

void SysStartCue(const CueWave& wave) {
  if (muted) return;
  page_start_cue(static_cast<int>(reinterpret_cast<uintptr_t>(wave.handle)));
}

void SysReleaseCue(const CueWave&) {}  // the lookup holds nothing
