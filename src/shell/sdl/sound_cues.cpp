// The sound cues on SDL audio: one device, one cue at a time, and the device open only while cues
// sound.
//
// The device's callback plays the current cue from its position and silence after its end.
// Starting a cue swaps the current cue under the device lock, so a new cue cuts the old one at
// the exact sample the callback reached; the caller never waits for the sound. The cue bytes are
// the embedded resources, valid for the life of the process. Mute is the player's switch on this
// output alone: the rules still ask for every cue, and a muted shell plays none of them.
//
// An open device costs the program all the time: SDL's audio thread wakes for every buffer
// (about 44 times a second) whether it plays or not, and some drivers keep a thread of their own
// while SDL's audio is up. So the device, and SDL's audio with it, is opened at the first cue and
// closed after kQuietBeforeCloseMs of silence. Opening may take a while, and cues start on two
// threads (the user-interface thread's and RageCycleLoop's): a cue started while no device is open
// waits as the pending cue, and the user-interface thread's loop (ServeSoundCues) opens the device
// and plays it, and later closes the device, so every SDL audio call but the lock is made there.
#include <atomic>
#include <cstring>
#include <mutex>

#include "game/platform.h"
#include "shell/sdl/sdl_shell.h"
#include "shell/sdl/stderr_mute.h"
#include "shell/soft/resource_table.h"
#include "shell/soft/wave_image.h"

namespace {

constexpr Uint16 kDeviceSamples = 1024;         // per callback, about 23 ms
constexpr uint64_t kQuietBeforeCloseMs = 3000;  // silence after a cue before the device closes
constexpr uint64_t kBytesPerSecond = uint64_t{kCueRate} * kCueChannels * (kCueBits / 8);

struct PlayingCue {
  const unsigned char* samples = nullptr;  // nullptr: none
  size_t size = 0;
  size_t position = 0;
};

// Read and written by the callback, and under SDL_LockAudioDevice (with deviceMutex held).
PlayingCue playing;

// The device, 0 when none is open; the cue waiting for one; and whether opening one failed, after
// which the game plays in silence. Only the user-interface thread opens and closes the device.
std::mutex deviceMutex;
SDL_AudioDeviceID device = 0;
PlayingCue pending;
bool noDevice = false;

// The event that wakes the user-interface thread's loop for a pending cue (0: none registered).
Uint32 wakeEvent = 0;

// When the open device was first seen silent (0: it sounds). The user-interface thread's.
uint64_t quietSince = 0;

// The player's mute. Read by SysStartCue under deviceMutex, so a cue that starts while the switch
// goes on is either cut by it or sees it.
std::atomic<bool> cuesMuted{false};

void FillFromCue(void*, Uint8* stream, int length) {
  const size_t wanted = static_cast<size_t>(length);
  const size_t left = playing.size - playing.position;
  const size_t taken = wanted < left ? wanted : left;
  if (taken > 0) std::memcpy(stream, playing.samples + playing.position, taken);
  playing.position += taken;
  std::memset(stream + taken, 0, wanted - taken);  // S16 silence is zero
}

// SDL's audio and its device (44100 Hz, stereo, 16-bit), or 0 when there is none; the libraries'
// complaints about missing sound hardware stay off stderr.
SDL_AudioDeviceID OpenDevice() {
  const int muted = MuteStderr();
  SDL_AudioDeviceID opened = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{};
    want.freq = kCueRate;
    want.format = AUDIO_S16LSB;  // the waves' own sample format
    want.channels = kCueChannels;
    want.samples = kDeviceSamples;
    want.callback = FillFromCue;
    // No changes allowed: SDL converts to whatever the hardware takes. Opened paused.
    opened = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (opened == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  RestoreStderr(muted);
  return opened;
}

void CloseDevice() {
  SDL_AudioDeviceID closing = 0;
  {
    std::lock_guard lock(deviceMutex);
    closing = device;
    device = 0;  // a cue from now on waits for the next device
  }
  if (closing == 0) return;
  SDL_CloseAudioDevice(closing);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The open device's cue: the milliseconds of it still to play (0: it has ended), at least 1 while
// any of it is left.
uint64_t CueLeftMs() {
  std::lock_guard lock(deviceMutex);
  SDL_LockAudioDevice(device);
  const size_t left = playing.size - playing.position;
  SDL_UnlockAudioDevice(device);
  return (uint64_t{left} * 1000 + kBytesPerSecond - 1) / kBytesPerSecond;
}

}  // namespace

void OpenSoundCues() {
  const Uint32 registered = SDL_RegisterEvents(1);
  if (registered != static_cast<Uint32>(-1)) wakeEvent = registered;
}

uint64_t ServeSoundCues(uint64_t now) {
  if (device == 0) {  // only this thread changes it
    {
      std::lock_guard lock(deviceMutex);
      if (pending.samples == nullptr) return UINT64_MAX;
    }
    const SDL_AudioDeviceID opened = OpenDevice();
    std::lock_guard lock(deviceMutex);
    if (opened == 0) {
      noDevice = true;  // the game plays in silence, and nothing is reported
      pending = {};
      return UINT64_MAX;
    }
    device = opened;
    playing = pending;  // the device is paused: its callback does not run yet
    pending = {};
    SDL_PauseAudioDevice(device, 0);
    quietSince = 0;
  }
  const uint64_t left = CueLeftMs();
  if (left > 0) {
    quietSince = 0;
    return now + left;
  }
  if (quietSince == 0) quietSince = now;
  if (now < quietSince + kQuietBeforeCloseMs) return quietSince + kQuietBeforeCloseMs;
  CloseDevice();
  return UINT64_MAX;
}

void CloseSoundCues() {
  CloseDevice();
}

void SetCuesMuted(bool muted) {
  cuesMuted.store(muted);
  if (!muted) return;
  std::lock_guard lock(deviceMutex);
  pending = {};  // a cue still waiting for the device stays silent too
  if (device == 0) return;
  SDL_LockAudioDevice(device);
  playing = {};  // the cue playing now stops here
  SDL_UnlockAudioDevice(device);
}

bool CuesMuted() {
  return cuesMuted.load();
}

// ---- The platform seam -------------------------------------------------------------------------

CueWave SysFindCue(CueId cue) {
  const auto bytes = LookUpResource(kGameResources, cue, ResourceKind::Wave);
  return {bytes.data(), bytes.size(), nullptr};
}

void SysStartCue(const CueWave& wave) {
  const auto samples = CueSamples({wave.bytes, wave.size});
  if (samples.empty()) return;  // not a cue we can play: silence
  bool wake = false;
  {
    std::lock_guard lock(deviceMutex);
    if (cuesMuted.load()) return;
    if (device != 0) {
      SDL_LockAudioDevice(device);
      playing = {samples.data(), samples.size(), 0};
      SDL_UnlockAudioDevice(device);
      return;
    }
    if (noDevice) return;
    // A cue that comes before the device for the last one opened replaces it, as it would cut it.
    wake = pending.samples == nullptr;
    pending = {samples.data(), samples.size(), 0};
  }
  if (wake && wakeEvent != 0) {  // the loop may be asleep until its next tick
    SDL_Event event{};
    event.type = wakeEvent;
    SDL_PushEvent(&event);
  }
}

void SysReleaseCue(const CueWave&) {}  // the embedded bytes need no release
