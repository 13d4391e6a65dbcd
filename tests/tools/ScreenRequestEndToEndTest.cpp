// A screen request across two processes: virtual-ti92 on one end of a
// virtual cable, the capture's work in this process on the other. Between
// the calculator's pictures the PC asks for its screen; the screen and the
// pictures before and after it arrive pixel for pixel.
#include <future>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/CaptureOn.h"

#include "calculator/SampleScreens.h"
#include "tests/support/BmpReadBack.h"
#include "image/LayerEncoding.h"
#include "link/virtual/VirtualCableRegisters.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/PictureFiles.h"
#include "tests/support/TempFolder.h"
#include "tools/capture/Capture.h"
#include "tools/virtual_calculator/VirtualCalculator.h"
#include "tools/virtual_calculator/VirtualCalculatorCommand.h"

namespace lumigrab {

namespace {

class ScreenRequestEndToEnd : public ::testing::Test {
 protected:
  // One run of the capture's work: a picture, or with requestScreen the screen.
  int Capture(const std::string& name, bool requestScreen) {
    CaptureOptions options;
    options.output = folder_ / name;
    options.requestScreen = requestScreen;
    options.waitSeconds = requestScreen ? 30 : 600;
    log_ << "-- " << name << "\n";
    return RunCaptureOn(options, *pc_, log_, saved_, [](int) {});
  }
  std::optional<Picture> Saved(const std::string& name) const {
    return DecodeBmp(ReadBytes(folder_ / name));
  }

  TempFolder folder_;
  std::unique_ptr<VirtualCableRegisters> pc_;
  std::ostringstream log_;
  std::ostringstream saved_;
};

TEST_F(ScreenRequestEndToEnd, VirtualCalculatorAnswersBetweenItsPictures) {
  struct Case {
    const char* what;
    std::vector<std::string> faults;
    const char* report;  // what the calculator says of the requests
  };
  const Case cases[] = {
      {"a plain request", {}, "Screen requests: 1 answered, 1 screens sent in all"},
      {"a first screen spoiled on purpose",
       {"--bad-checksum-once"},
       "Screen requests: 1 answered, 2 screens sent in all"},
  };
  const int layers = 2;
  const Picture screen = SampleScreens()[layers - 1].picture;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string cable = folder_ / "cable";
    std::string error;
    // The cable's paced polls give the reception cycle about 1.5 s per step,
    // enough for a busy machine; the request's waits are timed.
    pc_ = VirtualCableRegisters::Open(cable, error);
    ASSERT_TRUE(pc_) << error;
    std::vector<std::string> argv = {VIRTUAL_TI92_TOOL, "--cable", cable,        "--count", "2",
                                     "--layers",        "2",       "--interval", "8"};
    argv.insert(argv.end(), c.faults.begin(), c.faults.end());
    ChildProcess calculator(argv, folder_ / "calculator.out", folder_ / "calculator.err");

    EXPECT_EQ(Capture("first.bmp", false), kCaptureDone) << log_.str();
    EXPECT_EQ(Capture("screen.bmp", true), kCaptureDone) << log_.str();
    EXPECT_EQ(Capture("second.bmp", false), kCaptureDone) << log_.str();
    EXPECT_EQ(calculator.Wait(), kCalculatorDone) << ReadText(folder_ / "calculator.err");

    EXPECT_EQ(Saved("screen.bmp"), NearestGreys(screen, 1));
    EXPECT_EQ(Saved("first.bmp"), NearestGreys(screen, layers));
    EXPECT_EQ(Saved("second.bmp"), NearestGreys(screen, layers));
    EXPECT_NE(ReadText(folder_ / "calculator.out").find(c.report), std::string::npos)
        << ReadText(folder_ / "calculator.out");
    pc_.reset();
  }
}

// --bad-checksum-once: virtual-ti92's work, in a thread of this process, sends
// its first screen with a bad checksum; the PC asks again and gets it whole.
TEST_F(ScreenRequestEndToEnd, AScreenSpoiledOnPurposeIsSentAgain) {
  const std::string cable = folder_ / "cable";
  std::string error;
  pc_ = VirtualCableRegisters::Open(cable, error);
  ASSERT_TRUE(pc_) << error;
  auto calculatorEnd = VirtualCable::Open(cable, CableEnd::kCalculator, error);
  ASSERT_TRUE(calculatorEnd) << error;
  VirtualCalculatorOptions options;
  options.cable = cable;
  options.layers = 1;
  options.count = 2;
  options.intervalSeconds = 8;
  options.badChecksumOnce = true;
  const Picture screen = SampleScreens()[0].picture;
  std::ostringstream out, problems;
  std::atomic<bool> stop{false};
  auto calculator = std::async(std::launch::async, [&] {
    return RunVirtualCalculator(options, screen, *calculatorEnd, out, problems, stop);
  });

  const bool done = Capture("first.bmp", false) == kCaptureDone &&
                    Capture("screen.bmp", true) == kCaptureDone &&
                    Capture("second.bmp", false) == kCaptureDone;
  stop = !done;  // a failed step leaves no calculator running
  EXPECT_TRUE(done) << log_.str();
  EXPECT_EQ(calculator.get(), done ? kCalculatorDone : kCalculatorInterrupted) << problems.str();
  EXPECT_EQ(Saved("screen.bmp"), NearestGreys(screen, 1));
  EXPECT_EQ(Saved("second.bmp"), NearestGreys(screen, 1));
  EXPECT_NE(out.str().find("Screen requests: 1 answered, 2 screens sent in all"), std::string::npos)
      << out.str();
}

}  // namespace

}  // namespace lumigrab
