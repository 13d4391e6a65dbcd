// Who may use a virtual cable, as a user meets it with the two programs: a
// cable made by one of them is its maker's alone, a cable file that another
// user made in advance or that others may write is refused by both with the
// file, what is wrong and the option named, and --shared-cable lets both use
// it, a picture going through.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "link/virtual/VirtualCable.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"
#include "tools/capture/CaptureCommand.h"
#include "tools/virtual_calculator/VirtualCalculatorCommand.h"

namespace lumigrab {

namespace {

class SharedCable : public ::testing::Test {
 protected:
  int Capture(std::vector<std::string> options) {
    options.insert(options.begin(), {CAPTURE_TOOL, "--virtual-cable", Cable()});
    options.push_back(folder_ / "shot.bmp");
    return RunTool(options, folder_ / "capture.out", folder_ / "capture.err");
  }
  std::unique_ptr<ChildProcess> StartCalculator(std::vector<std::string> options) {
    options.insert(options.begin(), {VIRTUAL_TI92_TOOL, "--cable", Cable(), "--layers", "1"});
    return std::make_unique<ChildProcess>(options, folder_ / "calculator.out",
                                          folder_ / "calculator.err");
  }
  std::string Cable() const { return folder_ / "cable"; }
  mode_t Mode() const {
    struct stat info {};
    return stat(Cable().c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
  }
  // Both programs refuse the cable with why, and with --shared-cable a
  // picture goes through it.
  void ExpectRefusedUnlessShared(const std::string& why) {
    const std::string refusal =
        "the virtual cable " + Cable() + " " + why + "; give --shared-cable if it is shared on purpose\n";
    EXPECT_EQ(Capture({"--wait", "60"}), kCaptureFailed);
    EXPECT_EQ(ReadText(folder_ / "capture.err"), "lumigrab-capture: " + refusal);
    EXPECT_EQ(StartCalculator({"--count", "1"})->Wait(), kCalculatorFailed);
    EXPECT_EQ(ReadText(folder_ / "calculator.err"), "virtual-ti92: " + refusal);

    auto calculator = StartCalculator({"--count", "1", "--shared-cable"});
    EXPECT_EQ(Capture({"--wait", "120", "--shared-cable"}), kCaptureDone)
        << ReadText(folder_ / "capture.err");
    EXPECT_EQ(calculator->Wait(), kCalculatorDone) << ReadText(folder_ / "calculator.out");
  }

  TempFolder folder_;
};

TEST_F(SharedCable, ACableMadeByEitherProgramIsItsMakersAlone) {
  const mode_t before = umask(0);
  EXPECT_EQ(Capture({"--wait", "0.1"}), kCaptureWaitedOut) << ReadText(folder_ / "capture.err");
  EXPECT_EQ(Mode(), 0600u);
  unlink(Cable().c_str());
  EXPECT_EQ(StartCalculator({"--count", "1", "--interval", "0"})->Wait(), kCalculatorTimedOut);
  umask(before);
  EXPECT_EQ(Mode(), 0600u);
}

TEST_F(SharedCable, ACableOthersMayWriteIsRefusedUnlessShared) {
  std::string error;
  ASSERT_TRUE(VirtualCable::Open(Cable(), CableEnd::kOnlooker, error)) << error;
  ASSERT_EQ(chmod(Cable().c_str(), 0666), 0);
  ExpectRefusedUnlessShared("may be written by its group and others (mode 0666)");
}

TEST_F(SharedCable, AnotherUsersCableIsRefusedUnlessShared) {
  if (const std::string why = OrdinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  // Made in advance by someone else, as in /tmp: mode 0600, but not ours.
  std::string error;
  ASSERT_TRUE(VirtualCable::Open(Cable(), CableEnd::kOnlooker, error)) << error;
  ASSERT_EQ(chown(Cable().c_str(), kOrdinaryUid, kOrdinaryGid), 0);
  ExpectRefusedUnlessShared("belongs to another user (nobody)");
}

}  // namespace

}  // namespace lumigrab
