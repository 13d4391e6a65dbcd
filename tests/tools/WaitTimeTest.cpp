// Times given in seconds, however large, never overflow the clocks: from
// kForEverSeconds up a wait is for ever, never no wait at all.
#include <cfloat>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/CaptureOn.h"

#include "calculator/ModelRegisters.h"
#include "tests/support/BmpReadBack.h"
#include "image/LayerEncoding.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tools/capture/Capture.h"
#include "tools/capture/CaptureCommand.h"
#include "tools/common/WaitTime.h"
#include "tools/virtual_calculator/VirtualCalculatorCommand.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(WaitTime, ConvertsEveryNumberOfSecondsWithoutOverflow) {
  struct Case {
    double seconds;
    Clock::duration duration;
    std::chrono::milliseconds milliseconds;
  };
  const auto forEver = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(kForEverSeconds));
  const auto forEverMs = std::chrono::milliseconds(static_cast<long long>(kForEverSeconds) * 1000);
  const Case cases[] = {
      {0, 0s, 0ms},
      {0.0004, 400us, 1ms},  // rounded up to a whole millisecond, never down to none
      {2.5, 2500ms, 2500ms},
      {kForEverSeconds, forEver, forEverMs},
      {1e10, forEver, forEverMs},
      {1e19, forEver, forEverMs},
      {1e300, forEver, forEverMs},
      {DBL_MAX, forEver, forEverMs},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WaitDuration(c.seconds), c.duration) << c.seconds;
    EXPECT_EQ(WaitMilliseconds(c.seconds), c.milliseconds) << c.seconds;
  }
  // A time that far ahead still lies ahead.
  const auto now = Clock::now();
  EXPECT_GT(now + WaitDuration(1e300), now + std::chrono::hours(24 * 365));
}

// Both tools read the huge numbers they are given; it is the use that is bounded.
TEST(WaitTime, TheToolsTakeHugeTimes) {
  // Too large for a double too: however large, the number is for ever, and
  // so is infinity in words.
  for (const char* seconds : {"1e10", "1e19", "1e300", "1e400", "9e99999", "inf", "INF", "Infinity", "infinity"}) {
    const CaptureCommand capture = ParseCaptureCommand({"--wait", seconds, "x.bmp"});
    EXPECT_EQ(capture.action, CaptureCommand::Action::kRun) << seconds;
    const VirtualCalculatorCommand device = ParseVirtualCalculatorCommand({"--cable", "c", "--interval", seconds});
    EXPECT_EQ(device.action, VirtualCalculatorCommand::Action::kRun) << seconds;
  }
  // A number too small for a double is as good as none; other words are no number.
  EXPECT_EQ(ParseCaptureCommand({"--wait", "1e-400", "x.bmp"}).action, CaptureCommand::Action::kRun);
  for (const char* word : {"nan", "NaN", "-inf", "infinite", "forever", "inf s"})
    EXPECT_EQ(ParseCaptureCommand({"--wait", word, "x.bmp"}).error, "--wait needs a number of seconds from 0 up")
        << word;
}

// A picture waiting on the calculator model is taken and saved, where the
// overflowed wait used to be over before the first look.
TEST(WaitTime, AHugeWaitIsForEverNotNone) {
  for (const char* seconds : {"1e10", "1e19", "1e300", "1e400", "inf", "Infinity"}) {
    SCOPED_TRACE(seconds);
    TempFolder folder;
    std::ostringstream log, saved;
    ModelRegisters transfer;
    transfer.Calculator().Send(EncodeTransfer(AllGreys(), 2));
    const CaptureCommand command = ParseCaptureCommand({"--wait", seconds, folder / "shot.bmp"});
    EXPECT_EQ(RunCaptureOn(command.options, transfer, log, saved, [](int) {}), kCaptureDone) << log.str();
    EXPECT_EQ(DecodeBmp(ReadBytes(folder / "shot.bmp")), NearestGreys(AllGreys(), 2));

    ModelRegisters request;
    request.Responder().SetScreen(AllGreys());
    const CaptureCommand screen =
        ParseCaptureCommand({"--request-screen", "--wait", seconds, folder / "screen.bmp"});
    EXPECT_EQ(RunCaptureOn(screen.options, request, log, saved, [](int) {}), kCaptureDone) << log.str();
    EXPECT_EQ(DecodeBmp(ReadBytes(folder / "screen.bmp")), NearestGreys(AllGreys(), 1));
  }
}

}  // namespace

}  // namespace lumigrab
