// The Linux program's options. Without any, the program is exactly the 800 x 600 window it always
// was; each option only adds a way to see the scene bigger, or prints and exits.
#include "shell/sdl/options.h"

#include <cstdio>
#include <cstring>

#include "quarvelingdrome_version.h"

namespace {

constexpr const char* kUsage =
    "Usage: quarvelingdrome [--fullscreen] [--scale N] [--help] [--version]\n"
    "\n"
    "  --fullscreen  start on the whole screen (F11, Alt+Enter or a pad's Start switch back)\n"
    "  --scale N     a window N times the size, the scene scaled by N (N = 1 to 8; 1 unless "
    "given)\n"
    "  --help        print this help and exit\n"
    "  --version     print the version and exit\n"
    "\n"
    "Arrow keys, a pad's d-pad or left stick: steer.  Space, a pad's south button (A / Cross):\n"
    "fire; held, it fires again and again.  F11, Alt+Enter, a pad's Start: fullscreen on and "
    "off.\n"
    "M, a pad's Back: sound on and off.\n"
    "\n"
    "Settings are kept in $XDG_CONFIG_HOME/quarvelingdrome/settings (or ~/.config/...): mute\n"
    "and fullscreen as last switched, and 'scale = N'; an option given wins for that run.\n";

// One line on what is wrong, then the usage.
OptionsOutcome Bad(const char* what, const char* text) {
  std::fprintf(stderr, "quarvelingdrome: %s: '%s'\n%s", what, text, kUsage);
  return OptionsOutcome::BadOption;
}

// A whole number from 1 to kMaxScale, written as plain decimal digits.
bool ReadScale(const char* text, int& scale) {
  if (std::strlen(text) != 1 || text[0] < '1' || text[0] > '0' + kMaxScale) return false;
  scale = text[0] - '0';
  return true;
}

}  // namespace

OptionsOutcome ReadOptions(int argc, const char* const* argv, GameOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const char* option = argv[i];
    if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
      std::fputs(kUsage, stdout);
      return OptionsOutcome::Printed;
    }
    if (std::strcmp(option, "--version") == 0) {
      std::printf("quarvelingdrome %s\n", kGameVersion);
      return OptionsOutcome::Printed;
    }
    if (std::strcmp(option, "--fullscreen") == 0) {
      options.fullscreen = options.fullscreenGiven = true;
    } else if (std::strcmp(option, "--scale") == 0) {
      if (i + 1 == argc) return Bad("--scale needs a number from 1 to 8 after it", option);
      if (!ReadScale(argv[++i], options.scale))
        return Bad("--scale takes a whole number from 1 to 8", argv[i]);
      options.scaleGiven = true;
    } else if (std::strncmp(option, "--scale=", 8) == 0) {
      if (!ReadScale(option + 8, options.scale))
        return Bad("--scale takes a whole number from 1 to 8", option + 8);
      options.scaleGiven = true;
    } else {
      return Bad("unknown option", option);
    }
  }
  return OptionsOutcome::Play;
}
