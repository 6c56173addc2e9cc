// The Linux program's command line (src/shell/sdl/options.*): a table of command lines, each with
// what the program then does (play with which options, or print and exit with which code) and
// exactly what it writes on stdout and stderr. Every case runs ReadOptions afresh, as the table's
// order shows the parser keeps nothing from one line to the next.
#include "shell/sdl/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "quarvelingdrome_version.h"

namespace {

const std::string kTry = "Try 'quarvelingdrome --help' for more information.\n";

// What a command line wrote: stdout and stderr, each caught in memory.
struct Printed {
  std::string out;
  std::string err;
};

OptionsOutcome Read(const std::vector<std::string>& arguments, GameOptions& options,
                    Printed& printed, std::FILE* out = nullptr) {
  std::vector<const char*> argv{"quarvelingdrome"};
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  char* outText = nullptr;
  char* errText = nullptr;
  size_t outSize = 0;
  size_t errSize = 0;
  std::FILE* caughtOut = open_memstream(&outText, &outSize);
  std::FILE* caughtErr = open_memstream(&errText, &errSize);
  const OptionsOutcome outcome = ReadOptions(static_cast<int>(argv.size()), argv.data(), options,
                                             out != nullptr ? out : caughtOut, caughtErr);
  std::fclose(caughtOut);
  std::fclose(caughtErr);
  printed = {std::string(outText, outSize), std::string(errText, errSize)};
  std::free(outText);
  std::free(errText);
  return outcome;
}

struct Case {
  std::vector<std::string> arguments;
  OptionsOutcome outcome;
  int exitCode;
  std::string out;  // what stdout starts with ("" : nothing at all)
  std::string err;  // all of stderr
  GameOptions options{};
};

GameOptions Scaled(int scale) {
  return {.scale = scale, .scaleGiven = true};
}
constexpr GameOptions kFullscreen{.fullscreen = true, .fullscreenGiven = true};

TEST(OptionsTest, EachCommandLineGivesItsOutcomeExitCodeAndText) {
  const std::string longJunk = "--" + std::string(100000, 'x');
  const std::string fortyShown = "--" + std::string(38, 'x');
  const std::vector<Case> cases = {
      // Good lines play; an option given twice counts as given last; getopt's shortened names.
      {{}, OptionsOutcome::Play, 0, "", ""},
      {{"--fullscreen"}, OptionsOutcome::Play, 0, "", "", kFullscreen},
      {{"--scale", "3"}, OptionsOutcome::Play, 0, "", "", Scaled(3)},
      {{"--scale=8"}, OptionsOutcome::Play, 0, "", "", Scaled(8)},
      {{"--scale", "2", "--scale", "3"}, OptionsOutcome::Play, 0, "", "", Scaled(3)},
      {{"--full", "--sc=2"},
       OptionsOutcome::Play,
       0,
       "",
       "",
       {.fullscreen = true, .scale = 2, .scaleGiven = true, .fullscreenGiven = true}},
      // --help and --version print on stdout, alone on the line or beside good options.
      {{"--help"}, OptionsOutcome::Printed, 0, "Usage: quarvelingdrome [--fullscreen]", ""},
      {{"-h"}, OptionsOutcome::Printed, 0, "Usage: quarvelingdrome [--fullscreen]", ""},
      {{"--scale", "2", "--help"}, OptionsOutcome::Printed, 0, "Usage: quarvelingdrome ", ""},
      {{"--version"},
       OptionsOutcome::Printed,
       0,
       std::string("quarvelingdrome ") + kGameVersion + "\n",
       ""},
      // Anything wrong, wherever it stands: one line, the pointer to --help, exit 2, no stdout.
      {{"--bogus"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: unknown option '--bogus'\n" + kTry},
      {{"--help", "--bogus"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: unknown option '--bogus'\n" + kTry},
      {{"--bogus", "--version"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: unknown option '--bogus'\n" + kTry},
      {{"--version", "extra"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: unexpected argument 'extra'\n" + kTry},
      {{"extra", "--help"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: unexpected argument 'extra'\n" + kTry},
      {{"--", "--help"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: unexpected argument '--help'\n" + kTry},
      {{"-f"}, OptionsOutcome::BadOption, 2, "", "quarvelingdrome: unknown option '-f'\n" + kTry},
      {{"--fullscreen", "-hx"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: unknown option '-x'\n" + kTry},
      {{"--help=yes"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: option '--help' takes no value\n" + kTry},
      {{"--scale"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: option '--scale' needs a whole number from 1 to 8\n" + kTry},
      {{"--scale", "0"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: --scale takes a whole number from 1 to 8, not '0'\n" + kTry},
      {{"--scale", "9"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: --scale takes a whole number from 1 to 8, not '9'\n" + kTry},
      {{"--scale", "02"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: --scale takes a whole number from 1 to 8, not '02'\n" + kTry},
      {{"--scale", "2x"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: --scale takes a whole number from 1 to 8, not '2x'\n" + kTry},
      {{"--scale", "-1"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: --scale takes a whole number from 1 to 8, not '-1'\n" + kTry},
      {{"--scale="},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: --scale takes a whole number from 1 to 8, not ''\n" + kTry},
      {{"--scale=12"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: --scale takes a whole number from 1 to 8, not '12'\n" + kTry},
      // What the message quotes is cut short, and cannot start a line of its own.
      {{longJunk},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: unknown option '" + fortyShown + "…'\n" + kTry},
      {{"--scale", std::string(39, '1') + "é"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: --scale takes a whole number from 1 to 8, not '" + std::string(39, '1') +
           "…'\n" + kTry},
      {{"--bad\nline\r"},
       OptionsOutcome::BadOption,
       2,
       "",
       "quarvelingdrome: unknown option '--bad?line?'\n" + kTry},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& argument : c.arguments)
      line += " " + argument.substr(0, 60);
    SCOPED_TRACE("quarvelingdrome" + line);
    GameOptions options;
    Printed printed;
    const OptionsOutcome outcome = Read(c.arguments, options, printed);
    EXPECT_EQ(outcome, c.outcome);
    if (outcome != OptionsOutcome::Play) {
      EXPECT_EQ(OptionsExitCode(outcome), c.exitCode);
    }
    if (c.out.empty()) {
      EXPECT_EQ(printed.out, "");
    } else {
      EXPECT_EQ(printed.out.substr(0, c.out.size()), c.out);
    }
    EXPECT_EQ(printed.err, c.err);
    if (c.outcome == OptionsOutcome::Play) {
      EXPECT_EQ(options.fullscreen, c.options.fullscreen);
      EXPECT_EQ(options.scale, c.options.scale);
      EXPECT_EQ(options.scaleGiven, c.options.scaleGiven);
      EXPECT_EQ(options.fullscreenGiven, c.options.fullscreenGiven);
    }
  }
}

// The help names every option, the scales a window takes and the rule for an option given twice.
TEST(OptionsTest, HelpNamesTheOptionsTheScalesAndTheLastOptionCounting) {
  GameOptions options;
  Printed printed;
  ASSERT_EQ(Read({"--help"}, options, printed), OptionsOutcome::Printed);
  for (const char* words : {"--fullscreen", "--scale N", "-h, --help", "--version", "1 to 8",
                            "An option given twice counts as given last.", "F11", "Alt+Enter"}) {
    EXPECT_NE(printed.out.find(words), std::string::npos) << words;
  }
}

// --help or --version that cannot be written (a full disk) is a failure, said on stderr.
TEST(OptionsTest, APrintThatCannotBeWrittenExitsOneWithALineOnStderr) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    GameOptions options;
    Printed printed;
    const OptionsOutcome outcome = Read({option}, options, printed, full);
    std::fclose(full);
    EXPECT_EQ(outcome, OptionsOutcome::WriteFailed);
    EXPECT_EQ(OptionsExitCode(outcome), 1);
    EXPECT_EQ(printed.err.substr(0, 33), "quarvelingdrome: cannot write the");
    EXPECT_NE(printed.err.find("No space left on device\n"), std::string::npos) << printed.err;
    EXPECT_EQ(printed.err.find('\n'), printed.err.size() - 1);
  }
}

}  // namespace
