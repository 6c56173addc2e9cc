// The player's settings as text (see settings.h).
#include "shell/controls/settings.h"

#include <charconv>

namespace {

// Spaces, tabs and carriage returns go from both ends, so a CRLF line reads like an LF one; an
// all-blank line gives an empty view.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Only these exact lowercase words count: "True" or "2" is a bad value, and ReadSettings then
// rejects the whole text.
bool ReadSwitch(std::string_view value, bool& out) {
  if (value == "1" || value == "true" || value == "on" || value == "yes") {
    out = true;
    return true;
  }
  if (value == "0" || value == "false" || value == "off" || value == "no") {
    out = false;
    return true;
  }
  return false;
}

bool ReadScale(std::string_view value, int& out) {
  int scale = 0;
  // from_chars must use up the whole value: "3x" stops short and fails, an empty value or one too
  // large for int gives an error; then 1 to kMaxScale, so 9 is refused.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
  if (error != std::errc{} || end != value.data() + value.size()) return false;
  if (scale < 1 || scale > kMaxScale) return false;
  out = scale;
  return true;
}

}  // namespace

bool ReadSettings(std::string_view text, PlayerSettings& settings) {
  if (text.size() > kMaxSettingsBytes) return false;
  // The lines are read into a copy, so a bad line anywhere leaves the caller's settings as they
  // were; the copy is written back only when every line is good.
  PlayerSettings read = settings;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    // A last line without a newline is still read; npos then empties the text and ends the loop.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.empty() || line.front() == '#') continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view name = Trim(line.substr(0, equals));
    const std::string_view value = Trim(line.substr(equals + 1));
    bool good = true;
    if (name == "muted") {
      good = ReadSwitch(value, read.muted);
    } else if (name == "fullscreen") {
      good = ReadSwitch(value, read.fullscreen);
    } else if (name == "scale") {
      good = ReadScale(value, read.scale);
    } else if (name.empty()) {
      good = false;
    }
    if (!good) return false;
  }
  settings = read;
  return true;
}

std::string FormatSettings(const PlayerSettings& settings) {
  // The text begins with a '#' line, which ReadSettings passes over, and then has one `name =
  // value` line for each of the three settings.
  std::string text = "# quarvelingdrome's settings, written by the game\n";
  text += "muted = " + std::string(settings.muted ? "1" : "0") + "\n";
  text += "scale = " + std::to_string(settings.scale) + "\n";
  text += "fullscreen = " + std::string(settings.fullscreen ? "1" : "0") + "\n";
  return text;
}
