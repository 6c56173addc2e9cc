// The player's settings as text (shell/controls/settings.h): what reads, what is passed over, what
// is refused whole, and that what is written reads back the same.
#include "shell/controls/settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A reading either sets these settings, or is refused and leaves the settings as they were.
TEST(SettingsTest, ReadsGoodTextAndRefusesTheRestWhole) {
  struct Case {
    const char* name;
    std::string text;
    bool read;
    PlayerSettings after;  // what the settings hold afterwards, from the defaults
  };
  const PlayerSettings defaults;
  const Case cases[] = {
      {"empty: the defaults", "", true, defaults},
      {"each setting", "muted = 1\nscale = 3\nfullscreen = 1\n", true, {true, 3, true}},
      {"spaces, tabs and CRLF around the names and values",
       "  muted\t=  yes \r\nscale=2\r\n",
       true,
       {true, 2, false}},
      {"the switches' other words", "muted = on\nfullscreen = true\n", true, {true, 1, true}},
      {"switched off", "muted = off\nfullscreen = 0\n", true, defaults},
      {"no newline at the end", "scale = 8", true, {false, 8, false}},
      {"comments and blank lines passed over",
       "# mine\n\n   # indented\nscale = 4\n\n",
       true,
       {false, 4, false}},
      {"names of a later version passed over",
       "volume = 11\nmuted = 1\ntheme = dark\n",
       true,
       {true, 1, false}},
      {"the last of a name twice wins", "scale = 2\nscale = 5\n", true, {false, 5, false}},
      {"a line without '='", "muted = 1\nscale 2\n", false, defaults},
      {"a line with no name", "= 1\n", false, defaults},
      {"a switch that is no switch", "muted = 1\nfullscreen = maybe\n", false, defaults},
      {"scale 0", "scale = 0\n", false, defaults},
      {"scale 9, past the largest", "scale = 9\n", false, defaults},
      {"scale not a whole number", "scale = 2.5\n", false, defaults},
      {"scale with a sign", "scale = +2\n", false, defaults},
      {"scale far too large", "scale = 99999999999999999999\n", false, defaults},
      {"an empty value", "muted =\n", false, defaults},
      {"binary bytes", std::string("muted = 1\n\x7f\x45\x4c\x46\0\x01", 16), false, defaults},
      {"4096 bytes: still settings",
       std::string(4096 - 10, '#') + "\nscale = 2",
       true,
       {false, 2, false}},
      {"4097 bytes: too long", std::string(4097 - 10, '#') + "\nscale = 2", false, defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayerSettings settings;
    EXPECT_EQ(ReadSettings(c.text, settings), c.read);
    EXPECT_EQ(settings.muted, c.after.muted);
    EXPECT_EQ(settings.scale, c.after.scale);
    EXPECT_EQ(settings.fullscreen, c.after.fullscreen);
  }

  // Refused text leaves settings that were not the defaults as they were too.
  PlayerSettings kept{true, 4, true};
  EXPECT_FALSE(ReadSettings("muted = 0\nscale = 1\nfullscreen = nope\n", kept));
  EXPECT_TRUE(kept.muted);
  EXPECT_EQ(kept.scale, 4);
  EXPECT_TRUE(kept.fullscreen);
}

// What is written reads back to the same settings, each of them, and reads as settings by hand.
TEST(SettingsTest, WrittenSettingsReadBackTheSame) {
  for (const bool muted : {false, true}) {
    for (const int scale : {1, 2, 8}) {
      for (const bool fullscreen : {false, true}) {
        const PlayerSettings written{muted, scale, fullscreen};
        const std::string text = FormatSettings(written);
        SCOPED_TRACE(text);
        PlayerSettings read{!muted, scale == 1 ? 2 : 1, !fullscreen};
        ASSERT_TRUE(ReadSettings(text, read));
        EXPECT_EQ(read.muted, muted);
        EXPECT_EQ(read.scale, scale);
        EXPECT_EQ(read.fullscreen, fullscreen);
      }
    }
  }
  const std::string text = FormatSettings({true, 3, false});
  EXPECT_NE(text.find("muted = 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("scale = 3\n"), std::string::npos) << text;
  EXPECT_NE(text.find("fullscreen = 0\n"), std::string::npos) << text;
}

}  // namespace
