// lumigrab-capture --request-screen on the calculator model: the screen
// saved, the reasons it could not be, and a wait that runs out.
#include <algorithm>
#include <filesystem>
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
  // With --wait too: a cable that is gone is not asked again.
  for (const std::optional<double> wait : {std::optional<double>(), std::optional<double>(600)}) {
    SCOPED_TRACE(wait ? "with --wait" : "without --wait");
    UnpluggedMidway calculator;
    calculator.Calculator().SetAnswerFaults({{.bit = 3, .silent = true}});
    log_.str("");
    EXPECT_EQ(Request(calculator, folder_ / "screen.bmp", wait), kCaptureFailed);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Requesting the screen...", "Error recieving picture",
                                                    "lumigrab-capture: the SilverLink cable was unplugged"}));
    EXPECT_EQ(saved_.str(), "");
    EXPECT_TRUE(folder_.Names().empty());
  }
}

// A calculator busy with something else at first, or still being plugged
// in: it does not take up the first request, only the next.
class BusyAtFirst : public ModelRegisters {
 public:
  BusyAtFirst() { Calculator().SetAnswerFaults({{.bit = 0, .silent = true}}); }
  void Write(uint16_t address, uint16_t value) override {
    // A line held by the PC starts a request's first bit; the second such
    // start is the second request.
    if (value != kReleased && ++holds_ == 2) Calculator().SetAnswerFaults({});
    ModelRegisters::Write(address, value);
  }

 private:
  int holds_ = 0;
};

// One rule for --wait: without it the calculator is asked once, and any
// failure is the answer (exit 1); with it the calculator is asked again
// until it answers (exit 0) or the time is up (exit 3, the last reason
// said). The pauses between requests are left out, and nothing checked
// depends on how many requests fit in a wait.
TEST_F(ScreenCaptureRun, WithWaitItAsksAgainUntilTheScreenArrivesOrTheTimeIsUp) {
  enum class Calculator { kBusyAtFirst, kDeaf, kTi92 };
  struct Case {
    const char* what;
    Calculator calculator;
    CalculatorModel asked;
    std::optional<double> wait;
    int status;
    std::string reason;  // of the last failure
  };
  const std::string notTaken = "the calculator did not take the screen request";
  const std::string notNamed = "the TI-89 did not answer the screen request; try --model auto";
  const Case cases[] = {
      {"busy at first, asked once", Calculator::kBusyAtFirst, CalculatorModel::kAuto, std::nullopt,
       kCaptureFailed, notTaken},
      {"busy at first, asked until it answers", Calculator::kBusyAtFirst, CalculatorModel::kAuto, 600,
       kCaptureDone, notTaken},
      {"deaf, asked once", Calculator::kDeaf, CalculatorModel::kAuto, std::nullopt, kCaptureFailed, notTaken},
      {"deaf, asked until the time is up", Calculator::kDeaf, CalculatorModel::kAuto, 4, kCaptureWaitedOut,
       notTaken},
      {"another model, asked once", Calculator::kTi92, CalculatorModel::kTi89, std::nullopt, kCaptureFailed,
       notNamed},
      {"another model, asked until the time is up", Calculator::kTi92, CalculatorModel::kTi89, 5,
       kCaptureWaitedOut, notNamed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BusyAtFirst busy;
    ModelRegisters deaf;
    deaf.Calculator().SetAnswerFaults({{.bit = 0, .silent = true}});
    ModelRegisters ti92;  // takes up only a request addressed to a TI-92
    ModelRegisters& calculator = c.calculator == Calculator::kBusyAtFirst ? busy
                                 : c.calculator == Calculator::kDeaf     ? deaf
                                                                         : ti92;
    calculator.Responder().SetScreen(AllGreys());
    log_.str("");
    saved_.str("");
    CaptureOptions options;
    options.output = folder_ / "screen.bmp";
    options.waitSeconds = c.wait;
    options.requestScreen = true;
    options.backend.model = c.asked;
    EXPECT_EQ(RunCaptureOn(options, calculator, log_, saved_, [](int) {}), c.status) << log_.str();

    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 3u) << log_.str();
    const auto requests = std::count(lines.begin(), lines.end(), "Requesting the screen...");
    const std::string reasonLine = "lumigrab-capture: " + c.reason;
    if (c.status == kCaptureDone) {
      EXPECT_EQ(requests, 2) << log_.str();
      EXPECT_NE(std::find(lines.begin(), lines.end(), reasonLine), lines.end()) << log_.str();
      EXPECT_EQ(lines.back(), "TI-92 answered");
      EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "screen.bmp")), NearestGreys(AllGreys(), 1));
      std::filesystem::remove(folder_ / "screen.bmp");
      continue;
    }
    EXPECT_TRUE(folder_.Names().empty());
    if (c.status == kCaptureFailed) {
      EXPECT_EQ(requests, 1) << log_.str();
      EXPECT_EQ(lines.back(), reasonLine);
    } else {
      std::ostringstream within;
      within << "lumigrab-capture: no screen arrived within " << *c.wait << " s: " << c.reason;
      EXPECT_EQ(lines.back(), within.str());
    }
  }
}

}  // namespace

}  // namespace lumigrab
