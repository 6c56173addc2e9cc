// The Linux program's sound cues and the player's mute (src/shell/sdl/sound_cues.cpp), heard
// through SDL's disk audio driver: what would be played is written to a file, slowed down (a
// buffer every 100 ms, some four times slower than played) so the test is sure to mute while
// the long cue still sounds. Every wait follows what the output holds.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "game/platform.h"
#include "game/world.h"
#include "shell/sdl/sdl_shell.h"
#include "shell/soft/wave_image.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kSampleFrame = 4;      // 16-bit stereo
constexpr size_t kOpening = 4096;       // the bytes of a cue's opening that tell it apart
constexpr size_t kSettled = 32 * 1024;  // output bytes after which a cue started earlier shows

// A cue's samples from its first sound on (its leading silence would match any silence).
std::span<const unsigned char> Sounding(CueId cue) {
  const CueWave wave = SysFindCue(cue);
  std::span<const unsigned char> samples = CueSamples({wave.bytes, wave.size});
  size_t start = 0;
  while (start + kSampleFrame <= samples.size() &&
         std::all_of(samples.begin() + start, samples.begin() + start + kSampleFrame,
                     [](unsigned char b) { return b == 0; }))
    start += kSampleFrame;
  return samples.subspan(start);
}

std::vector<unsigned char> ReadOutput(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where the cue's opening stands in the output, sample-frame aligned; npos when it does not.
size_t Find(const std::vector<unsigned char>& output, std::span<const unsigned char> cue) {
  for (size_t at = 0; at + kOpening <= output.size(); at += kSampleFrame)
    if (std::equal(cue.begin(), cue.begin() + kOpening, output.begin() + at)) return at;
  return std::string::npos;
}

// The loop's clock as the test hands it to ServeSoundCues: it stands still, so the device, once
// open, stays open for the whole test.
constexpr uint64_t kNow = 1000;

class SoundCuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "sound-cues-test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    output = folder + "/output.raw";
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    SDL_setenv("SDL_DISKAUDIODELAY", "100", 1);
    OpenSoundCues();
  }
  void TearDown() override {
    CloseSoundCues();
    SetCuesMuted(false);
    SDL_Quit();
    fs::remove_all(folder);
  }

  size_t OutputBytes() const {
    std::error_code error;
    const auto size = fs::file_size(output, error);
    return error ? 0 : static_cast<size_t>(size);
  }
  // Waits until the output holds at least `bytes`; false after a minute without.
  bool WaitForOutput(size_t bytes) const {
    for (int i = 0; i < 6000 && OutputBytes() < bytes; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return OutputBytes() >= bytes;
  }
  // Waits until the cue's opening is in the output; false after a minute without.
  bool WaitToHear(std::span<const unsigned char> cue) const {
    for (int i = 0; i < 600; ++i) {
      if (Find(ReadOutput(output), cue) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  std::string folder, output;
};

// Muting cuts the cue playing at once and silences every cue asked for while muted; unmuted, the
// next cue sounds whole from its start.
TEST_F(SoundCuesTest, MuteCutsTheCuePlayingAndSilencesTheNextUntilUnmuted) {
  const auto rage = Sounding(IDR_WAVE_BOSS_RAGE);  // the longest cue
  const auto explosion = Sounding(IDR_WAVE_EXPLOSION);
  const auto hit = Sounding(IDR_WAVE_BOSS_HIT);
  ASSERT_GT(rage.size(), 2 * kSettled);

  SysStartCue(SysFindCue(IDR_WAVE_BOSS_RAGE));
  ServeSoundCues(kNow);  // the loop's turn: the device opens for the waiting cue
  ASSERT_TRUE(WaitToHear(rage)) << "the cue sounds";
  SetCuesMuted(true);
  EXPECT_TRUE(CuesMuted());
  const size_t mutedAt = OutputBytes();
  SysStartCue(SysFindCue(IDR_WAVE_EXPLOSION));  // as the rules still ask
  ASSERT_TRUE(WaitForOutput(mutedAt + kSettled));
  SetCuesMuted(false);
  EXPECT_FALSE(CuesMuted());
  SysStartCue(SysFindCue(IDR_WAVE_BOSS_HIT));
  ASSERT_TRUE(WaitToHear(hit)) << "unmuted, the next cue sounds";
  ASSERT_TRUE(WaitForOutput(OutputBytes() + hit.size() + kSettled));
  CloseSoundCues();

  const std::vector<unsigned char> heard = ReadOutput(output);
  const size_t rageAt = Find(heard, rage), hitAt = Find(heard, hit);
  ASSERT_NE(rageAt, std::string::npos);
  ASSERT_NE(hitAt, std::string::npos);
  // The rage as it was played: its samples from its start, up to where mute cut it.
  size_t played = 0;
  while (played < rage.size() && rageAt + played < heard.size() &&
         heard[rageAt + played] == rage[played])
    ++played;
  EXPECT_LT(played, rage.size() - kSettled) << "cut well before its end";
  EXPECT_LT(rageAt + played, mutedAt + kSettled) << "cut when muted";
  EXPECT_TRUE(std::all_of(heard.begin() + static_cast<ptrdiff_t>(rageAt + played),
                          heard.begin() + static_cast<ptrdiff_t>(hitAt),
                          [](unsigned char b) { return b == 0; }))
      << "silence from the cut to the cue after unmuting";
  EXPECT_EQ(Find(heard, explosion), std::string::npos) << "the cue asked for while muted";
  EXPECT_TRUE(std::equal(hit.begin(), hit.end(), heard.begin() + static_cast<ptrdiff_t>(hitAt)))
      << "the cue after unmuting, whole";
}

}  // namespace
