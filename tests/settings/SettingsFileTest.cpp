// The settings file on disk: where it lives, reading it, and replacing it
// without ever losing the old content.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "settings/SettingsFile.h"
#include "tests/support/OrdinaryUser.h"

namespace fs = std::filesystem;

namespace {

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Apply(value);
  }
  ~ScopedEnv() { Apply(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Apply(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

  const char* name_;
  std::optional<std::string> old_;
};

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

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Each test gets its own directory, with XDG_CONFIG_HOME pointing at a
// "config" folder inside it that does not exist yet.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lumigrab-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    configHome_.emplace("XDG_CONFIG_HOME", ConfigDir().string());
    oldUmask_ = ::umask(022);
  }

  void TearDown() override {
    ::umask(oldUmask_);
    configHome_.reset();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path ConfigDir() const { return root_ / "config"; }
  fs::path SettingsPath() const { return ConfigDir() / "Lumigrab.ini"; }
  std::string Failure() const { return "Unable to write to " + SettingsPath().string(); }

  void WriteSettings(const std::string& text) {
    fs::create_directories(ConfigDir());
    WriteAll(SettingsPath(), text);
  }

  // Everything under the test's directory: kind, mode and content of each
  // entry. Equal snapshots mean nothing was changed, added or left behind.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_)) {
      const fs::file_status status = entry.symlink_status();
      std::ostringstream description;
      description << static_cast<int>(status.type()) << " " << static_cast<int>(status.permissions());
      if (status.type() == fs::file_type::regular) description << " " << ReadAll(entry.path());
      if (status.type() == fs::file_type::symlink) description << " " << fs::read_symlink(entry);
      entries[entry.path().lexically_relative(root_).string()] = description.str();
    }
    return entries;
  }

  fs::path root_;

 private:
  std::optional<ScopedEnv> configHome_;
  mode_t oldUmask_ = 0;
};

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

struct UnusableCase {
  const char* what;
  std::function<void(const fs::path& settings)> make;
};

TEST_F(SettingsFileTest, UnusableFileReadsOneAndIsNeverReplaced) {
  const UnusableCase cases[] = {
      {"a directory",
       [](const fs::path& settings) {
         fs::create_directories(settings);
         WriteAll(settings / "keep", "[Settings]\nLPT=2\n");
       }},
      {"a FIFO", [](const fs::path& settings) { ASSERT_EQ(::mkfifo(settings.c_str(), 0644), 0); }},
      {"a loop of links",
       [](const fs::path& settings) { fs::create_symlink(settings.filename(), settings); }},
  };
  for (const UnusableCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(ConfigDir());
    fs::create_directories(ConfigDir());
    c.make(SettingsPath());
    const std::map<std::string, std::string> before = Snapshot();

    EXPECT_EQ(LoadPortNumber(), 1);
    EXPECT_EQ(SavePortNumber(2), Failure());
    EXPECT_EQ(Snapshot(), before);
  }
}

TEST_F(SettingsFileTest, DirectoryThatCannotBeCreatedGivesTheError) {
  // A regular file where a parent directory should be stops root as well.
  WriteAll(root_ / "plain", "not a directory");
  const ScopedEnv configHome("XDG_CONFIG_HOME", (root_ / "plain" / "config").string());
  const std::map<std::string, std::string> before = Snapshot();

  EXPECT_EQ(LoadPortNumber(), 1);
  EXPECT_EQ(SavePortNumber(2), "Unable to write to " + (root_ / "plain/config/Lumigrab.ini").string());
  EXPECT_EQ(Snapshot(), before);
}

// Lowers the file size limit, which binds root too, so that writing the new
// content breaks off half-way.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = old_;
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit old_{};
  sighandler_t oldHandler_ = SIG_DFL;
};

TEST_F(SettingsFileTest, WriteFailingHalfWayLeavesTheOldFileIntact) {
  // A second name for the file makes the save rewrite it in place, where the
  // space for the change is claimed before anything is changed.
  for (const bool hardLinked : {false, true}) {
    SCOPED_TRACE(hardLinked ? "rewritten in place" : "replaced");
    fs::remove_all(root_ / "second-name.ini");
    WriteSettings("[Settings]\nLPT=2\n[Other]\nnotes=" + std::string(4000, 'n') + "\n");
    if (hardLinked) fs::create_hard_link(SettingsPath(), root_ / "second-name.ini");
    const std::map<std::string, std::string> before = Snapshot();
    {
      const ScopedFileSizeLimit limit(1024);
      EXPECT_EQ(SavePortNumber(12345), Failure());
    }
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(LoadPortNumber(), 2);
  }
}

// The settings folder usually belongs to the user, but need not: a file the
// user may write is written wherever it lies, as a plain write would, and
// closing the window never fails for want of a temporary file.
TEST_F(SettingsFileTest, AnOrdinaryUserWritesTheFileWhereAPlainWriteCould) {
  if (const std::string why = OrdinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
    bool written;
  };
  const Case cases[] = {
      {"own file, folder not writable", kOrdinaryUid, 0644, true},
      {"someone else's file that all may write", 0, 0666, true},
      {"own read-only file", kOrdinaryUid, 0444, false},
  };
  fs::permissions(root_, fs::perms(0755));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings("; mine\n[Settings]\nLPT=1\n");
    ASSERT_EQ(::chown(SettingsPath().c_str(), c.owner, c.owner == 0 ? 0 : kOrdinaryGid), 0);
    fs::permissions(SettingsPath(), fs::perms(c.mode));
    const std::map<std::string, std::string> before = Snapshot();

    const std::optional<std::string> result = RunAsOrdinaryUser([] { return SavePortNumber(2); });
    ASSERT_TRUE(result.has_value()) << "the child could not become nobody";
    if (c.written) {
      EXPECT_EQ(*result, "");
      EXPECT_EQ(ReadAll(SettingsPath()), "; mine\n[Settings]\nLPT=2\n");
      struct stat info {};
      ASSERT_EQ(::stat(SettingsPath().c_str(), &info), 0);
      EXPECT_EQ(info.st_uid, c.owner);
      EXPECT_EQ(info.st_mode & 07777, c.mode);
      EXPECT_EQ(Snapshot().size(), before.size()) << "nothing is left beside it";
    } else {
      EXPECT_EQ(*result, Failure());
      EXPECT_EQ(Snapshot(), before);
    }
  }
}

}  // namespace
