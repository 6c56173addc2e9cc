// The Linux program's settings file (src/shell/sdl/settings_file.h) in a folder of the test's own,
// named by XDG_CONFIG_HOME as a desktop names it: where the file is, what a missing, strange or
// broken one does (the defaults, one line on stderr, never a hang), and that a change goes in
// whole, by rename.
#include "shell/sdl/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteWhole(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Whether `path` is a regular file, links followed (a link loop is none).
bool IsFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// `path`, its folders made.
std::string InFolder(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  return path;
}

// Puts an environment variable as given, or takes it away (nullptr).
void SetEnvironment(const char* name, const char* value) {
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
      const char* value = std::getenv(name);
      saved.emplace_back(name, value == nullptr ? std::nullopt : std::optional<std::string>(value));
    }
    std::string pattern = (fs::temp_directory_path() / "settings-file-test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    path = SettingsFilePath();
  }
  void TearDown() override {
    for (const auto& [name, value] : saved)
      SetEnvironment(name.c_str(), value ? value->c_str() : nullptr);
    fs::remove_all(folder);
  }

  // Loads the file over the defaults, and what stderr heard meanwhile.
  bool Load(PlayerSettings& settings, std::string& said) {
    testing::internal::CaptureStderr();
    const bool read = LoadSettingsFile(path, settings);
    said = testing::internal::GetCapturedStderr();
    return read;
  }
  bool Save(const PlayerSettings& settings, std::string& said) {
    testing::internal::CaptureStderr();
    const bool saved = SaveSettingsFile(path, settings);
    said = testing::internal::GetCapturedStderr();
    return saved;
  }

  // The names in the settings' folder: what a save left behind.
  std::string FolderHolds() const {
    std::string names;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
      names += entry.path().filename().string() + " ";
    return names;
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  std::string folder, path;
};

// XDG_CONFIG_HOME when it names an absolute folder, else ~/.config; nothing without either.
TEST_F(SettingsFileTest, TheFileIsWhereTheDesktopKeepsSettings) {
  struct Case {
    const char* name;
    const char* xdgConfigHome;  // nullptr: unset
    const char* home;
    std::string path;
  };
  const Case cases[] = {
      {"XDG_CONFIG_HOME", "/x/config", "/home/p", "/x/config/quarvelingdrome/settings"},
      {"XDG_CONFIG_HOME unset", nullptr, "/home/p", "/home/p/.config/quarvelingdrome/settings"},
      {"XDG_CONFIG_HOME empty", "", "/home/p", "/home/p/.config/quarvelingdrome/settings"},
      {"XDG_CONFIG_HOME not absolute", "config", "/home/p",
       "/home/p/.config/quarvelingdrome/settings"},
      {"no HOME either", nullptr, nullptr, ""},
      {"HOME not absolute", "rel", "home", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetEnvironment("XDG_CONFIG_HOME", c.xdgConfigHome);
    SetEnvironment("HOME", c.home);
    EXPECT_EQ(SettingsFilePath(), c.path);
  }
}

// A missing file is the first run: the defaults, silently. Anything else that is not settings
// gives one line on stderr and the defaults, never waits (a FIFO with no writer would block a
// plain open or read for ever), and is left as it was.
TEST_F(SettingsFileTest, ABadFileSaysSoInOneLineAndTheDefaultsPlay) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
    bool read, says;
  };
  const Case cases[] = {
      {"missing, its folder too", [](const std::string&) {}, false, false},
      {"missing in its folder", [](const std::string& p) { InFolder(p); }, false, false},
      {"good settings",
       [](const std::string& p) { WriteWhole(InFolder(p), "muted = 1\nscale = 2\n"); }, true,
       false},
      {"a folder", [](const std::string& p) { fs::create_directories(p); }, false, true},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(mkfifo(InFolder(p).c_str(), 0600), 0); },
       false, true},
      {"a million bytes",
       [](const std::string& p) {
         WriteWhole(InFolder(p), "muted = 1\n" + std::string(1 << 20, '#'));
       },
       false, true},
      {"corrupt",
       [](const std::string& p) { WriteWhole(InFolder(p), "muted = 1\n\x01\x02garbage\n"); }, false,
       true},
      {"a good name with a bad value",
       [](const std::string& p) { WriteWhole(InFolder(p), "muted = 1\nscale = 40\n"); }, false,
       true},
      {"a link to itself, which nobody can read",
       [](const std::string& p) { fs::create_symlink(p, InFolder(p)); }, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder + "/config");
    c.make(path);
    const bool existed = fs::exists(fs::symlink_status(path));
    const std::string before = IsFile(path) ? ReadWhole(path) : "";
    PlayerSettings settings;
    std::string said;
    EXPECT_EQ(Load(settings, said), c.read);
    if (c.says) {
      EXPECT_EQ(said.rfind("quarvelingdrome: ", 0), 0u) << said;
      EXPECT_NE(said.find(path), std::string::npos) << "it names the file: " << said;
      EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    } else {
      EXPECT_EQ(said, "");
    }
    EXPECT_EQ(settings.muted, c.read);
    EXPECT_EQ(settings.scale, c.read ? 2 : 1);
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_EQ(fs::exists(fs::symlink_status(path)), existed) << "reading made or took nothing";
    if (IsFile(path)) {
      EXPECT_EQ(ReadWhole(path), before);
    }
  }
}

// A change is written whole: folders made as needed, the new text in a file of its own renamed
// over the old, so a reader holding the old file still reads the old settings whole, and no
// temporary file is left behind.
TEST_F(SettingsFileTest, AChangeIsWrittenWholeByRename) {
  std::string said;
  ASSERT_TRUE(Save({true, 1, false}, said)) << said;
  EXPECT_EQ(said, "");
  EXPECT_EQ(FolderHolds(), "settings ");
  EXPECT_EQ(ReadWhole(path), FormatSettings({true, 1, false}));
  EXPECT_EQ(fs::status(fs::path(path).parent_path()).permissions() & fs::perms::all,
            fs::perms::owner_all)
      << "the folder is the player's alone";

  std::ifstream old(path, std::ios::binary);
  ASSERT_TRUE(Save({false, 1, true}, said)) << said;
  std::ostringstream oldText;
  oldText << old.rdbuf();
  EXPECT_EQ(oldText.str(), FormatSettings({true, 1, false})) << "the old file was not written in";
  EXPECT_EQ(ReadWhole(path), FormatSettings({false, 1, true}));
  EXPECT_EQ(FolderHolds(), "settings ");

  PlayerSettings read;
  EXPECT_TRUE(Load(read, said));
  EXPECT_FALSE(read.muted);
  EXPECT_TRUE(read.fullscreen);
}

// A save that cannot be made says so in one line, leaves what was there, and the game goes on.
TEST_F(SettingsFileTest, AFailedSaveSaysSoInOneLine) {
  struct Case {
    const char* name;
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"a folder where the file goes", [](const std::string& p) { fs::create_directories(p); }},
      {"a file where its folder goes",
       [](const std::string& p) {
         WriteWhole(InFolder(fs::path(p).parent_path().string()), "not a folder");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder + "/config");
    c.make(path);
    std::string said;
    EXPECT_FALSE(Save({true, 1, false}, said));
    EXPECT_EQ(said.rfind("quarvelingdrome: ", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    if (fs::is_directory(fs::path(path).parent_path())) {
      EXPECT_EQ(FolderHolds(), "settings ") << "no temporary file left behind";
    }
  }
}

}  // namespace
