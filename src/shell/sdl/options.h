// The Linux program's command line: how big the scene is shown, and the two that only print.
#pragma once

#include "shell/controls/settings.h"  // kMaxScale

struct GameOptions {
  bool fullscreen = false;  // --fullscreen: start on the whole screen
  int scale = 1;            // --scale N: the window and its scene N times the size
  // Whether each was on the command line: given, it wins over the settings file for this run.
  bool fullscreenGiven = false;
  bool scaleGiven = false;
};

enum class OptionsOutcome {
  Play,       // the options are good: play with them
  Printed,    // --help or --version printed what was asked for: exit 0
  BadOption,  // one line and the usage went to stderr: exit 2
};

constexpr int kBadOptionExitCode = 2;

// Reads argv[1..argc-1] into `options`. --help prints the usage and --version the version on
// stdout; a wrong option or value prints one line saying what is wrong, then the usage, on stderr.
OptionsOutcome ReadOptions(int argc, const char* const* argv, GameOptions& options);
