// lumigrab-capture's check of OUTPUT before the capture: what cannot be
// written is refused with the reason the write itself would give.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"
#include "tools/capture/CaptureCommand.h"
#include "tools/capture/OutputCheck.h"

namespace lumigrab {

namespace {

namespace fs = std::filesystem;

class OutputCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(folder_ / "sub");
    WriteText(folder_ / "file", "");
    WriteText(folder_ / "old.bmp", "");
    fs::permissions(folder_ / "old.bmp", fs::perms::owner_read);
    fs::create_symlink(folder_ / "old.bmp", folder_ / "link.bmp");
    fs::create_symlink(folder_ / "sub", folder_ / "link-to-sub");
    fs::create_symlink(folder_ / "nowhere.bmp", folder_ / "dangling.bmp");
  }

  std::string Problem(const std::string& output, int count = 1) const {
    CaptureOptions options;
    options.output = output;
    options.count = count;
    return OutputProblem(options);
  }
  std::string Refused(const std::string& path, const std::string& why) const {
    return "cannot create file " + path + ": " + why;
  }

  TempFolder folder_;
};

TEST_F(OutputCheck, GivesTheReasonTheWriteWould) {
  const std::string longName(300, 'x');
  const std::string nearlyTooLong = "s{}" + std::string(250, 'x');
  struct Case {
    std::string output;
    int count;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {folder_ / "shot.bmp", 1, ""},
      {"-", 1, ""},                       // standard output, taken over elsewhere
      {folder_ / "old.bmp", 1, ""},       // replaced whole, even when read-only
      {folder_ / "link.bmp", 1, ""},      // written through
      {folder_ / "dangling.bmp", 1, ""},  // the writer decides
      {folder_ / "shot{}.bmp", 3, ""},
      {folder_ / "nodir/", 1, Refused(folder_ / "nodir/", "No such file or directory")},
      {folder_ / "nodir/x.bmp", 1, Refused(folder_ / "nodir/x.bmp", "No such file or directory")},
      {folder_ / "file/x.bmp", 1, Refused(folder_ / "file/x.bmp", "Not a directory")},
      {folder_ / "sub", 1, Refused(folder_ / "sub", "Is a directory")},
      {folder_ / "sub/", 1, Refused(folder_ / "sub/", "Is a directory")},
      {folder_ / "link-to-sub", 1, Refused(folder_ / "link-to-sub", "Is a directory")},
      {folder_ / longName, 1, Refused(folder_ / longName, "File name too long")},
      // "{}" is checked with a number put in: the first picture's folder,
      // the last picture's name.
      {folder_ / "{}/x.bmp", 1, Refused(folder_ / "1/x.bmp", "No such file or directory")},
      {folder_ / nearlyTooLong, 9, ""},
      {folder_ / nearlyTooLong, 100000,
       Refused(folder_ / ("s100000" + std::string(250, 'x')), "File name too long")},
  };
  for (const Case& c : cases) EXPECT_EQ(Problem(c.output, c.count), c.problem) << c.output;
}

TEST_F(OutputCheck, AFolderThatTakesNoNewFileIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  fs::permissions(folder_ / "sub", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(Problem(folder_ / "sub/x.bmp"), Refused(folder_ / "sub/x.bmp", "Permission denied"));
  fs::permissions(folder_ / "sub", fs::perms::owner_all);
}

}  // namespace

}  // namespace lumigrab
