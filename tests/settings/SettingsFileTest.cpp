// The settings file on disk: where it lives, reading it, and replacing it
// without ever losing the old content.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "settings/SettingsFile.h"
#include "tests/settings/SettingsFileFixture.h"

namespace lumigrab {

namespace {

struct PathCase {
  const char* what;
  std::optional<std::string> configHome;
  std::string expected;
};

TEST(SettingsFilePathTest, FollowsTheConfigDirectoryRules) {
  const ScopedEnv home("HOME", "/home/user");
  const PathCase cases[] = {
      {"absolute XDG_CONFIG_HOME", "/srv/cfg", "/srv/cfg/Lumigrab.ini"},
      {"trailing slash", "/srv/cfg/", "/srv/cfg/Lumigrab.ini"},
      {"unset", std::nullopt, "/home/user/.config/Lumigrab.ini"},
      {"empty", "", "/home/user/.config/Lumigrab.ini"},
      {"relative", "cfg", "/home/user/.config/Lumigrab.ini"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedEnv configHome("XDG_CONFIG_HOME", c.configHome);
    EXPECT_EQ(SettingsFilePath(), c.expected);
  }
}

TEST_F(SettingsFileTest, MissingFileReadsOneAndFirstWriteCreatesIt) {
  EXPECT_EQ(LoadPortNumber(), 1);

  EXPECT_EQ(SavePortNumber(2), "");
  EXPECT_EQ(ReadAll(SettingsPath()), "[Settings]\nLPT=2\n");
  EXPECT_EQ(fs::status(SettingsPath()).permissions(), fs::perms(0644));
  EXPECT_EQ(LoadPortNumber(), 2);

  // The number stored when no port is chosen.
  EXPECT_EQ(SavePortNumber(0), "");
  EXPECT_EQ(ReadAll(SettingsPath()), "[Settings]\nLPT=0\n");
  EXPECT_EQ(LoadPortNumber(), 0);

  // No temporary file left beside it.
  const std::map<std::string, std::string> entries = Snapshot();
  EXPECT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries.contains("config/Lumigrab.ini"));
}

// The calculator that answered lives under a key of its own: a file with
// only the port reads the port as before and no calculator, and each key is
// written without touching the other.
TEST_F(SettingsFileTest, TheCalculatorHasAKeyOfItsOwnBesideThePort) {
  EXPECT_EQ(LoadCalculatorName(), "");
  EXPECT_EQ(SavePortNumber(2), "");
  EXPECT_EQ(LoadCalculatorName(), "");
  EXPECT_EQ(LoadPortNumber(), 2);
  EXPECT_EQ(SaveCalculatorName("ti83plus"), "");
  EXPECT_EQ(ReadAll(SettingsPath()), "[Settings]\nLPT=2\nCalculator=ti83plus\n");
  EXPECT_EQ(LoadCalculatorName(), "ti83plus");
  EXPECT_EQ(LoadPortNumber(), 2);
  EXPECT_EQ(SavePortNumber(1), "");
  EXPECT_EQ(SaveCalculatorName("ti86"), "");
  EXPECT_EQ(ReadAll(SettingsPath()), "[Settings]\nLPT=1\nCalculator=ti86\n");
  EXPECT_EQ(LoadCalculatorName(), "ti86");
}

// The USB link chosen in the window has a key of its own too: a file with
// only the port reads as before, with no link, and the port keeps its
// meaning (the LPT entry chosen last) beside it.
TEST_F(SettingsFileTest, TheUsbLinkHasAKeyOfItsOwnBesideThePort) {
  WriteSettings("[Settings]\r\nLPT=2\r\n");
  EXPECT_EQ(LoadLinkChoice(), "");
  EXPECT_EQ(LoadPortNumber(), 2);
  EXPECT_EQ(SaveLinkChoice("directlink 0451:e008"), "");
  EXPECT_EQ(ReadAll(SettingsPath()), "[Settings]\r\nLPT=2\r\nLink=directlink 0451:e008\r\n");
  EXPECT_EQ(LoadLinkChoice(), "directlink 0451:e008");
  EXPECT_EQ(LoadPortNumber(), 2);
  EXPECT_EQ(LoadCalculatorName(), "");
  // Back on an LPT entry: the key stays, empty.
  EXPECT_EQ(SaveLinkChoice(""), "");
  EXPECT_EQ(SavePortNumber(1), "");
  EXPECT_EQ(ReadAll(SettingsPath()), "[Settings]\r\nLPT=1\r\nLink=\r\n");
  EXPECT_EQ(LoadLinkChoice(), "");
  EXPECT_EQ(LoadPortNumber(), 1);
}

// The window's zoom has a key of its own: only 1 to 4 read as themselves,
// anything else as 1, and writing it leaves the other keys as they were.
TEST_F(SettingsFileTest, TheZoomHasAKeyOfItsOwnAndReadsOneUnlessItIsOneToFour) {
  EXPECT_EQ(LoadZoom(), 1) << "no file";
  const struct {
    const char* value;
    int zoom;
  } cases[] = {
      {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"0x3", 3}, {"$4", 4}, {"+2", 2}, {" 2", 2},
      {"0", 1}, {"5", 1}, {"-2", 1}, {"2x", 1}, {"", 1},  {"big", 1}, {"2147483648", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    WriteSettings(std::string("[Settings]\nLPT=2\nZoom=") + c.value + "\n");
    EXPECT_EQ(LoadZoom(), c.zoom);
    EXPECT_EQ(LoadPortNumber(), 2);
  }

  WriteSettings("[Settings]\r\nLPT=2\r\nCalculator=ti86\r\n");
  EXPECT_EQ(LoadZoom(), 1) << "no key";
  EXPECT_EQ(SaveZoom(3), "");
  EXPECT_EQ(ReadAll(SettingsPath()), "[Settings]\r\nLPT=2\r\nCalculator=ti86\r\nZoom=3\r\n");
  EXPECT_EQ(LoadZoom(), 3);
  EXPECT_EQ(SavePortNumber(1), "");
  EXPECT_EQ(SaveZoom(1), "");
  EXPECT_EQ(ReadAll(SettingsPath()), "[Settings]\r\nLPT=1\r\nCalculator=ti86\r\nZoom=1\r\n");
  EXPECT_EQ(LoadCalculatorName(), "ti86");
}

TEST_F(SettingsFileTest, WritingKeepsEveryOtherByte) {
  const std::string head =
      "; Lumigrab\r\n"
      "\r\n"
      "[Window]\r\n"
      "LPT=9\r\n"
      "\r\n"
      "[settings]\r\n"
      "\tTheme = 'dark' \r\n";
  const std::string comment = "; end\r\n";
  const std::string tail =
      "\r\n"
      "[Settings]\r\n"
      "LPT=7";
  WriteSettings(head + " lpt = 0x2 \r\n" + comment + tail);
  fs::permissions(SettingsPath(), fs::perms(0600));
  EXPECT_EQ(LoadPortNumber(), 2);

  EXPECT_EQ(SavePortNumber(1), "");
  EXPECT_EQ(ReadAll(SettingsPath()), head + "LPT=1\r\n" + comment + tail);
  EXPECT_EQ(fs::status(SettingsPath()).permissions(), fs::perms(0600));
  EXPECT_EQ(LoadPortNumber(), 1);

  // Without the key, it is added after the section's last non-blank line, in
  // the file's own line ending.
  WriteSettings(head + comment + tail);
  EXPECT_EQ(LoadPortNumber(), 1);
  EXPECT_EQ(SavePortNumber(2), "");
  EXPECT_EQ(ReadAll(SettingsPath()), head + comment + "LPT=2\r\n" + tail);
  EXPECT_EQ(LoadPortNumber(), 2);
}

TEST_F(SettingsFileTest, WritesThroughASymbolicLink) {
  const fs::path real = root_ / "dotfiles" / "lumigrab.ini";
  fs::create_directories(real.parent_path());
  fs::create_directories(ConfigDir());
  fs::create_symlink("../dotfiles/lumigrab.ini", SettingsPath());

  WriteAll(real, "[Settings]\nLPT=2\n");
  EXPECT_EQ(LoadPortNumber(), 2);
  EXPECT_EQ(SavePortNumber(1), "");
  EXPECT_TRUE(fs::is_symlink(SettingsPath()));
  EXPECT_EQ(ReadAll(real), "[Settings]\nLPT=1\n");

  // A dangling link gets its target created.
  fs::remove(real);
  EXPECT_EQ(SavePortNumber(2), "");
  EXPECT_TRUE(fs::is_symlink(SettingsPath()));
  EXPECT_EQ(ReadAll(real), "[Settings]\nLPT=2\n");
}

TEST_F(SettingsFileTest, OddContentIsReadAsTextAndKept) {
  // Every byte value, ending without a line break.
  std::string garbage;
  for (int i = 0; i < 512; ++i) garbage += static_cast<char>(i % 256);
  WriteSettings(garbage);
  EXPECT_EQ(LoadPortNumber(), 1);
  EXPECT_EQ(SavePortNumber(2), "");
  EXPECT_EQ(ReadAll(SettingsPath()), garbage + "\n[Settings]\nLPT=2\n");
  EXPECT_EQ(LoadPortNumber(), 2);

  // An unclosed section line whose '\r' ends the file names another section;
  // the line added after it keeps that '\r' its own, so the port saved comes back.
  WriteSettings("[Settings\r");
  EXPECT_EQ(SavePortNumber(2), "");
  EXPECT_EQ(ReadAll(SettingsPath()), "[Settings\r\r\n[Settings]\nLPT=2\n");
  EXPECT_EQ(LoadPortNumber(), 2);

  const std::string longLine(500000, 'x');
  WriteSettings(longLine + "\n[Settings]\nLPT=2\n");
  EXPECT_EQ(LoadPortNumber(), 2);
  EXPECT_EQ(SavePortNumber(1), "");
  EXPECT_EQ(ReadAll(SettingsPath()), longLine + "\n[Settings]\nLPT=1\n");
}

TEST_F(SettingsFileTest, LargeFileIsReadAndRewrittenLikeAnyOther) {
  // Two mebibytes of other sections around ours, none of it to be lost.
  std::string before = "[Notes]\n";
  while (before.size() < (std::size_t{1} << 20)) before += "line=" + std::to_string(before.size()) + "\n";
  const std::string after = "[More]\n" + std::string(std::size_t{1} << 20, 'm') + "\n";
  WriteSettings(before + "[Settings]\nLPT=2\n" + after);
  EXPECT_EQ(LoadPortNumber(), 2);
  EXPECT_EQ(SavePortNumber(1), "");
  EXPECT_EQ(ReadAll(SettingsPath()), before + "[Settings]\nLPT=1\n" + after);
  EXPECT_EQ(LoadPortNumber(), 1);
}

}  // namespace

}  // namespace lumigrab
