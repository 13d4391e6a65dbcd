// lumigrab-capture --request-screen on the calculator model: the screen
// saved, the reasons it could not be, and a wait that runs out.
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/CaptureOn.h"

#include "calculator/ModelRegisters.h"
#include "tests/support/BmpReadBack.h"
#include "image/LayerEncoding.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tests/tools/CaptureRunFixture.h"
#include "tools/capture/Capture.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

namespace {

TEST_F(ScreenCaptureRun, SavesTheScreenInTheFormatTheNameAsksFor) {
  backend_.Responder().SetScreen(AllGreys());
  backend_.Responder().FailChecksumOnce();  // asked for again, unseen by the user
  EXPECT_EQ(Request(folder_ / "screen{}.bmp"), kCaptureDone) << log_.str();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"Requesting the screen...",
                                                  "Requesting the screen...Done", "TI-92 answered"}));
  EXPECT_EQ(saved_.str(), (folder_ / "screen1.bmp") + "\n");
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "screen1.bmp")), NearestGreys(AllGreys(), 1));

  EXPECT_EQ(Request(folder_ / "screen.png"), kCaptureDone) << log_.str();
  const std::vector<uint8_t> png = ReadBytes(folder_ / "screen.png");
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 4),
            (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
  EXPECT_EQ(backend_.Responder().ScreensAcknowledged(), 2);
}

TEST_F(ScreenCaptureRun, SaysWhyAndWritesNothingWhenItFails) {
  struct Case {
    const char* what;
    std::function<void(ModelRegisters&)> setUp;
    std::string output;
    std::string why;  // the last line on the log
  };
  const Case cases[] = {
      {"a calculator that does not listen",
       [](ModelRegisters& model) { model.Calculator().SetAnswerFaults({{.bit = 0, .silent = true}}); },
       "screen.bmp", "lumigrab-capture: the calculator did not take the screen request"},
      {"a calculator that stops answering half-way through the request",
       [](ModelRegisters& model) { model.Calculator().SetAnswerFaults({{.bit = 20, .silent = true}}); },
       "screen.bmp", "lumigrab-capture: the calculator did not take the screen request"},
      {"a file that cannot be written", [](ModelRegisters&) {}, "gone/screen.bmp",
       "lumigrab-capture: cannot create file "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModelRegisters calculator;
    log_.str("");
    saved_.str("");
    c.setUp(calculator);
    // No --wait: each case fails the same way however slowly the machine
    // runs, with no clock to race.
    EXPECT_EQ(Request(calculator, folder_ / c.output, std::nullopt), kCaptureFailed);
    ASSERT_FALSE(LogLines().empty());
    EXPECT_EQ(LogLines().back().rfind(c.why, 0), 0u) << LogLines().back();
    EXPECT_EQ(saved_.str(), "");
    EXPECT_TRUE(folder_.Names().empty());
  }
}

// A cable pulled out while the request runs: the cable's own words are the
// reason, and nothing is saved.
class UnpluggedMidway : public ModelRegisters {
 public:
  uint16_t Read(uint16_t address) override {
    if (++reads_ > 50) lost_ = true;
    return ModelRegisters::Read(address);
  }
  std::string LostReason() const override {
    return lost_ ? "the SilverLink cable was unplugged" : "";
  }

 private:
  int reads_ = 0;
  bool lost_ = false;
};

TEST_F(ScreenCaptureRun, ACableThatWentAwayIsTheReason) {
  UnpluggedMidway calculator;
  calculator.Calculator().SetAnswerFaults({{.bit = 3, .silent = true}});
  EXPECT_EQ(Request(calculator, folder_ / "screen.bmp", std::nullopt), kCaptureFailed);
  ASSERT_FALSE(LogLines().empty());
  EXPECT_EQ(LogLines().back(), "lumigrab-capture: the SilverLink cable was unplugged");
  EXPECT_EQ(saved_.str(), "");
  EXPECT_TRUE(folder_.Names().empty());
}

// --wait running out in the middle of the exchange is a wait passed, not a
// failure: every access here takes a millisecond, so the screen cannot
// arrive within the wait, however fast the machine.
TEST(ScreenCaptureRunOnASlowPort, ExitsAsWaitedOutWhenTheWaitRunsOut) {
  TempFolder folder;
  SlowBackend backend;
  backend.Responder().SetScreen(AllGreys());
  std::ostringstream log, saved;
  CaptureOptions options;
  options.output = folder / "screen.bmp";
  options.waitSeconds = 0.05;
  options.requestScreen = true;
  EXPECT_EQ(RunCaptureOn(options, backend, log, saved, [](int) {}), kCaptureWaitedOut) << log.str();
  EXPECT_EQ(saved.str(), "");
  EXPECT_TRUE(folder.Names().empty());
}

}  // namespace

}  // namespace lumigrab
