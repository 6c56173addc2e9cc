// The settings file (see settings_file.h). POSIX calls throughout: the file is opened without
// blocking and looked at before a byte is read, so a FIFO or a device in its place cannot hang the
// game, and a new file goes in by rename, never by writing over the old one in place.
#include "shell/sdl/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kFolderName = "quarvelingdrome";
constexpr const char* kFileName = "settings";

// The XDG base directory rules: folders the game makes are the user's alone.
constexpr mode_t kFolderMode = 0700;

std::string AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

// The one line on stderr when the file cannot be used, and when it cannot be written.
void SayNotUsed(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "quarvelingdrome: settings in %s not used (%s): playing with the defaults\n",
               path.c_str(), why.c_str());
}
void SayNotSaved(const std::string& path, const char* why) {
  std::fprintf(stderr, "quarvelingdrome: settings not saved in %s (%s)\n", path.c_str(), why);
}

std::string TooLarge() {
  return "larger than the " + std::to_string(kMaxSettingsBytes) + " bytes settings may take";
}

// Makes `folder` and every folder above it that is missing.
bool MakeFolders(const std::string& folder) {
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), kFolderMode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

bool WriteWhole(int descriptor, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(descriptor, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string SettingsFilePath() {
  std::string base = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
  if (base.empty()) {
    const std::string home = AbsoluteFromEnvironment("HOME");
    if (home.empty()) return {};
    base = home + "/.config";
  }
  return base + "/" + kFolderName + "/" + kFileName;
}

bool LoadSettingsFile(const std::string& path, PlayerSettings& settings) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    if (errno != ENOENT) SayNotUsed(path, std::strerror(errno));
    return false;
  }
  std::string text, fault;
  struct stat status {};
  if (fstat(descriptor, &status) != 0) {
    fault = std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    fault = "not a regular file";
  } else if (status.st_size > static_cast<off_t>(kMaxSettingsBytes)) {
    fault = TooLarge();
  } else {
    // One byte more than settings can hold tells a file that grew since fstat.
    text.resize(kMaxSettingsBytes + 1);
    size_t got = 0;
    while (got < text.size()) {
      const ssize_t n = read(descriptor, text.data() + got, text.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        fault = std::strerror(errno);
        break;
      }
      if (n == 0) break;
      got += static_cast<size_t>(n);
    }
    text.resize(got);
  }
  close(descriptor);
  if (fault.empty() && !ReadSettings(text, settings))
    fault = text.size() > kMaxSettingsBytes ? TooLarge() : "not settings this game can read";
  if (!fault.empty()) {
    SayNotUsed(path, fault);
    return false;
  }
  return true;
}

bool SaveSettingsFile(const std::string& path, const PlayerSettings& settings) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) {
    SayNotSaved(path, "not a path to a file in a folder");
    return false;
  }
  if (!MakeFolders(path.substr(0, slash))) {
    SayNotSaved(path, std::strerror(errno));
    return false;
  }
  std::string temporary = path + ".XXXXXX";
  const int descriptor = mkostemp(temporary.data(), O_CLOEXEC);
  if (descriptor < 0) {
    SayNotSaved(path, std::strerror(errno));
    return false;
  }
  // Whole on disk before the rename, so a crash leaves the old settings or the new.
  const bool written = WriteWhole(descriptor, FormatSettings(settings)) && fsync(descriptor) == 0;
  const int writeError = errno;
  if (close(descriptor) != 0 || !written) {
    SayNotSaved(path, std::strerror(written ? errno : writeError));
    unlink(temporary.c_str());
    return false;
  }
  if (rename(temporary.c_str(), path.c_str()) != 0) {
    SayNotSaved(path, std::strerror(errno));
    unlink(temporary.c_str());
    return false;
  }
  return true;
}
