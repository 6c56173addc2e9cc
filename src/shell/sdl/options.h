// The Linux program's command line: how big the scene is shown, and the two that only print.
#pragma once

#include <cstdio>

#include "shell/controls/settings.h"  // kMaxScale

struct GameOptions {
  bool fullscreen = false;  // --fullscreen: start on the whole screen
  int scale = 1;            // --scale N: the window and its scene N times the size
  // Whether each was on the command line, where it counts over what the player chose before.
  bool scaleGiven = false;
  bool fullscreenGiven = false;
};

enum class OptionsOutcome {
  Play,         // the options are good: play with them
  Printed,      // --help or --version printed what was asked for
  WriteFailed,  // --help or --version could not be written (a full disk, a closed pipe)
  BadOption,    // a wrong option, value or argument: one line and a pointer to --help on stderr
};

// The exit code of an outcome that ends the program: 0 printed, 1 a failed write, 2 a bad option.
int OptionsExitCode(OptionsOutcome outcome);

// Reads argv[1..argc-1] into `options`, GNU style (getopt_long): --scale N or --scale=N, options
// shortened while they stay unambiguous, an option given twice counting as given last, `--`
// ending the options. Every argument is read before anything is printed, so a wrong one anywhere
// on the line is reported, even beside --help. --help prints the usage and --version the version
// on `out`; a wrong option prints one line saying what is wrong and a line pointing to --help on
// `err`, the offending text cut short and its control characters shown as '?'.
OptionsOutcome ReadOptions(int argc, const char* const* argv, GameOptions& options,
                           std::FILE* out = stdout, std::FILE* err = stderr);
