// A settings file that cannot be written: what is there is left exactly as
// it was, and the save says so.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "settings/SettingsFile.h"
#include "tests/settings/SettingsFileFixture.h"
#include "tests/support/OrdinaryUser.h"

namespace lumigrab {

namespace {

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

// A read-only home whose settings file already holds what is to be stored:
// nothing is written and nothing fails, however the value is spelt there;
// a value the file does not hold yet would be lost, and still says so.
TEST_F(SettingsFileTest, AReadOnlyFileThatHoldsTheValueNeedsNoWrite) {
  if (const std::string why = OrdinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  struct Case {
    const char* text;
    std::function<std::string()> save;
    bool held;
  };
  const Case cases[] = {
      {"[Settings]\nLPT=2\n", [] { return SavePortNumber(2); }, true},
      {"; mine\r\n[Settings]\r\n  LPT = 2 \r\nCalculator=ti89\r\n", [] { return SavePortNumber(2); }, true},
      {"[Settings]\nLPT=2\nCalculator=ti89\n", [] { return SaveCalculatorName("ti89"); }, true},
      {"[Settings]\nLink=directlink 0451:e008", [] { return SaveLinkChoice("directlink 0451:e008"); }, true},
      {"[Settings]\nLPT=1\n", [] { return SavePortNumber(2); }, false},
      {"[Settings]\nLPT=2\n", [] { return SaveCalculatorName("ti89"); }, false},
      {"[Other]\nLPT=2\n", [] { return SavePortNumber(2); }, false},
  };
  fs::permissions(root_, fs::perms(0755));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    if (fs::exists(ConfigDir())) fs::permissions(ConfigDir(), fs::perms(0755));
    WriteSettings(c.text);
    fs::permissions(SettingsPath(), fs::perms(0444));
    fs::permissions(ConfigDir(), fs::perms(0555));
    const std::map<std::string, std::string> before = Snapshot();

    const std::optional<std::string> result = RunAsOrdinaryUser(c.save);
    ASSERT_TRUE(result.has_value()) << "the child could not become nobody";
    EXPECT_EQ(*result, c.held ? std::string() : Failure());
    EXPECT_EQ(Snapshot(), before);
  }
}

}  // namespace

}  // namespace lumigrab
