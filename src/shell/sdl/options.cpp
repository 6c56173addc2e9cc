// The Linux program's options. Without any, the program is exactly the 800 x 600 window it always
// was; each option only adds a way to see the scene bigger, or prints and exits. The command line
// is read by the C library's getopt_long, so it behaves as other programs' do.
#include "shell/sdl/options.h"

#include <getopt.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "quarvelingdrome_version.h"

namespace {

// How much of a wrong argument the message repeats: enough to recognise it, never a flood.
constexpr size_t kQuotedBytes = 40;

// getopt_long's answers for the long options without a short one (above any character).
enum : int { kFullscreen = 256, kScale, kVersion };

constexpr option kLongOptions[] = {
    {"fullscreen", no_argument, nullptr, kFullscreen},
    {"scale", required_argument, nullptr, kScale},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

// ':' first: a missing value is told apart from an unknown option; getopt itself prints nothing.
constexpr const char* kShortOptions = ":h";

void PrintUsage(std::FILE* out) {
  std::fprintf(
      out,
      "Usage: quarvelingdrome [--fullscreen] [--scale N] [--help] [--version]\n"
      "\n"
      "  --fullscreen  start on the whole screen (F11, Alt+Enter or a pad's Start switch back)\n"
      "  --scale N     open a window N times the size (N = 1 to %d, 1 unless given)\n"
      "  -h, --help    print this help and exit\n"
      "  --version     print the version and exit\n"
      "\n"
      "An option given twice counts as given last.\n"
      "Arrow keys, a pad's d-pad or left stick: steer.  Space, a pad's south button (A / Cross):\n"
      "fire; held, it fires again and again.  F11, Alt+Enter, a pad's Start: fullscreen on and "
      "off.\n"
      "M, a pad's Back: sound on and off.\n"
      "\n"
      "Settings are kept in $XDG_CONFIG_HOME/quarvelingdrome/settings (or ~/.config/...): mute\n"
      "and fullscreen as last switched, and 'scale = N'; an option given wins for that run.\n",
      kMaxScale);
}

// The long option that getopt_long answers with `answer`, or nullptr. A short option in error is
// one getopt does not know, so an answer a long option gives (even 'h') is that long option's.
const char* LongName(int answer) {
  for (const option& known : kLongOptions)
    if (known.name != nullptr && known.val == answer) return known.name;
  return nullptr;
}

// `text` as a message may quote it: its first kQuotedBytes bytes (not cutting a UTF-8 character),
// then "…" if there was more; a control character, which could start a line of its own, as '?'.
std::string Quoted(const char* text) {
  std::string quoted;
  size_t length = std::strlen(text);
  size_t shown = length;
  if (length > kQuotedBytes) {
    shown = kQuotedBytes;
    while (shown > 0 && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80)
      --shown;
  }
  for (size_t i = 0; i < shown; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    quoted += byte < 0x20 || byte == 0x7F ? '?' : static_cast<char>(byte);
  }
  if (shown < length) quoted += "…";
  return "'" + quoted + "'";
}

// One line on what is wrong, then where to read what is right.
OptionsOutcome Bad(std::FILE* err, const std::string& what) {
  std::fprintf(err,
               "quarvelingdrome: %s\n"
               "Try 'quarvelingdrome --help' for more information.\n",
               what.c_str());
  return OptionsOutcome::BadOption;
}

// A whole number from 1 to kMaxScale, written as plain decimal digits without a leading zero.
bool ReadScale(const char* text, int& scale) {
  int value = 0;
  for (const char* digit = text; *digit != '\0'; ++digit) {
    if (*digit < '0' || *digit > '9' || (digit == text && *digit == '0')) return false;
    value = value * 10 + (*digit - '0');
    if (value > kMaxScale) return false;
  }
  if (value < 1) return false;
  scale = value;
  return true;
}

// Whether what was printed on `out` reached it; if not, says so on `err`.
OptionsOutcome Written(std::FILE* out, std::FILE* err, const char* what) {
  if (std::fflush(out) == 0 && !std::ferror(out)) return OptionsOutcome::Printed;
  std::fprintf(err, "quarvelingdrome: cannot write the %s: %s\n", what, std::strerror(errno));
  return OptionsOutcome::WriteFailed;
}

}  // namespace

int OptionsExitCode(OptionsOutcome outcome) {
  switch (outcome) {
    case OptionsOutcome::Play:
    case OptionsOutcome::Printed:
      return 0;
    case OptionsOutcome::WriteFailed:
      return 1;
    case OptionsOutcome::BadOption:
      break;
  }
  return 2;
}

OptionsOutcome ReadOptions(int argc, const char* const* argv, GameOptions& options, std::FILE* out,
                           std::FILE* err) {
  // getopt_long reorders the arguments it reads (the options first): it gets a copy to reorder.
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i)
    arguments.push_back(const_cast<char*>(argv[i]));
  arguments.push_back(nullptr);
  // It keeps its place between calls: 0 starts afresh (glibc), so every call reads a whole line.
  optind = 0;
  opterr = 0;

  const std::string scaleRange = "a whole number from 1 to " + std::to_string(kMaxScale);
  bool help = false;
  bool version = false;
  for (;;) {
    const int answer = getopt_long(argc, arguments.data(), kShortOptions, kLongOptions, nullptr);
    if (answer == -1) break;
    switch (answer) {
      case kFullscreen:
        options.fullscreen = true;
        options.fullscreenGiven = true;
        break;
      case kScale:
        if (!ReadScale(optarg, options.scale))
          return Bad(err, "--scale takes " + scaleRange + ", not " + Quoted(optarg));
        options.scaleGiven = true;
        break;
      case 'h':
        help = true;
        break;
      case kVersion:
        version = true;
        break;
      case ':':
        return Bad(err, "option '--" + std::string(LongName(optopt)) + "' needs " + scaleRange);
      default:  // '?': an unknown option, or a value given to a long one that takes none
        if (optopt == 0) return Bad(err, "unknown option " + Quoted(arguments[optind - 1]));
        if (LongName(optopt) != nullptr)
          return Bad(err, "option '--" + std::string(LongName(optopt)) + "' takes no value");
        return Bad(err, "unknown option " + Quoted(std::string{'-', char(optopt)}.c_str()));
    }
  }
  if (optind < argc) return Bad(err, "unexpected argument " + Quoted(arguments[optind]));

  if (help) {
    PrintUsage(out);
    return Written(out, err, "help");
  }
  if (version) {
    std::fprintf(out, "quarvelingdrome %s\n", kGameVersion);
    return Written(out, err, "version");
  }
  return OptionsOutcome::Play;
}
