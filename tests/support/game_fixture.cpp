/*
 * Builds the fixture pictures once for all tests and turns what a test observes into things it can
 * compare. LabelShows checks a frame's pixels against the font one glyph bit at a time. TakeCueLog
 * and TakeStartLog drain the cue records and started timed events and turn them into
 * comma-separated lines of names, so one string comparison checks both order and content.
 */
#include "support/game_fixture.h"

#include <cstring>

#include "shell/soft/label_font.h"

const FixtureResources& FixturePictures() {
  // Allocated on first call and never freed, so the returned reference stays valid for the rest of
  // the program; function-local static initialisation runs only once.
  static const FixtureResources* pictures = new FixtureResources(StandardFixturePictures());
  return *pictures;
}

::testing::AssertionResult LabelShows(std::span<const Pixel> frame, const char* text, int32_t x,
                                      int32_t y) {
  const auto length = static_cast<int32_t>(std::strlen(text));
  // The box is centred on x: with glyphs 8 wide, "-12" at x 400 starts at 400 - 3 * 8 / 2 = 388.
  const int32_t left = x - length * kGlyphWidth / 2;
  for (int32_t r = 0; r < kGlyphHeight; ++r) {
    for (int32_t i = 0; i < length; ++i) {
      for (int32_t c = 0; c < kGlyphWidth; ++c) {
        const int32_t px = left + i * kGlyphWidth + c, py = y + r;
        // Pixels outside the 800 x 600 scene are skipped, so a label clipped at an edge still
        // passes on its visible part.
        if (px < 0 || px >= 800 || py < 0 || py >= 600) continue;
        const bool ink = GlyphRow(static_cast<unsigned char>(text[i]), r) & (0x80 >> c);
        const Pixel want = ink ? kLabelInk : kLabelBox;
        // Each pixel must be exactly ink or box colour; the first mismatch ends the check and
        // reports its position.
        if (frame[static_cast<size_t>(py) * 800 + px] != want) {
          return ::testing::AssertionFailure()
                 << "label \"" << text << "\" differs at (" << px << ", " << py << ")";
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

std::string TakeCueLog() {
  std::string log;
  for (const CueRecord& record : TakeCueRecords()) {
    if (!log.empty()) log += ", ";
    switch (record.cue) {
      case IDR_WAVE_EXPLOSION:
        log += "explosion";
        break;
      case IDR_WAVE_BOSS_HIT:
        log += "boss hit";
        break;
      case IDR_WAVE_BOSS_RAGE:
        log += "rage";
        break;
      // A cue without a name here is written as its number, so an unexpected cue still shows in
      // the log.
      default:
        log += std::to_string(record.cue);
    }
    // A record that was not played gets " muted" after its name, e.g. "explosion, rage muted".
    if (!record.played) log += " muted";
  }
  return log;
}

namespace {

const char* EventName(TimedEvent event) {
  switch (event) {
    case TimedEvent::RespawnEnemy:
      return "RespawnEnemy";
    case TimedEvent::RestoreBoss:
      return "RestoreBoss";
    case TimedEvent::ActivateBoss:
      return "ActivateBoss";
    case TimedEvent::LevelFlight:
      return "LevelFlight";
    case TimedEvent::RageCycle:
      return "RageCycle";
    case TimedEvent::Wander:
      return "Wander";
  }
  // Reached only for a value outside the listed enumerators, since every case returns.
  return "an event without a name";
}

}  // namespace

std::string EventNames(const std::vector<TimedEvent>& events) {
  std::string names;
  for (TimedEvent event : events) {
    if (!names.empty()) names += ", ";
    names += EventName(event);
  }
  return names;
}

std::string TakeStartLog() {
  return EventNames(TakeStartedEvents());
}
