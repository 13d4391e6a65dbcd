// lumigrab-capture on the black serial cable through the real cable library,
// against virtual-ti92: a preloaded fixture joins the pseudo-terminal's modem
// lines, where the library runs the bit handshake, to the PC's end of a
// virtual cable, and virtual-ti92 is the calculator at its other end. The
// library polls the lines flat out, so the pictures stay few; nothing is
// timed, every wait is bounded.
#include <signal.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/Bmp.h"
#include "tests/support/BmpReadBack.h"
#include "image/LayerEncoding.h"
#include "image/PictureRegion.h"
#include "link/virtual/VirtualCable.h"
#include "protocol/Calculators.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tests/tools/PreloadedCapture.h"
#include "tools/capture/CaptureCommand.h"
#include "tools/virtual_calculator/VirtualCalculatorCommand.h"

namespace lumigrab {

namespace {

class BlackCableEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(terminal_.Node().empty());
    WriteBytes(Image(), EncodeBmp(AllGreys()));
    // The cable is there before either end, so neither waits for the other to make it.
    std::string error;
    ASSERT_TRUE(VirtualCable::Open(Cable(), CableEnd::kOnlooker, error)) << error;
  }
  void TearDown() override {
    capture_.reset();
    calculator_.reset();
  }

  void StartCapture(std::vector<std::string> options, const std::string& waitSeconds = "120") {
    options.insert(options.begin(),
                   {"--cable", "blacklink:" + terminal_.Node(), "--wait", waitSeconds});
    // Gone before it starts, so that no wait reads the log of the capture before.
    std::filesystem::remove(folder_ / "capture.err");
    capture_ = StartPreloadedCapture(MODEM_LINE_SHIM, {{"LUMIGRAB_TEST_MODEM_CABLE", Cable()}},
                                     options, folder_ / "capture.out", folder_ / "capture.err");
  }
  void StartCalculator(std::vector<std::string> options) {
    options.insert(options.begin(), {VIRTUAL_TI92_TOOL, "--cable", Cable(), "--image", Image()});
    calculator_ = std::make_unique<ChildProcess>(options, folder_ / "calculator.out",
                                                 folder_ / "calculator.err");
  }
  int FinishCalculator() {
    const int status = calculator_->Wait();
    calculator_.reset();
    return status;
  }
  int StopCalculator() {
    calculator_->Signal(SIGTERM);
    return FinishCalculator();
  }

  // Waits until the capture has shown text `times` times.
  void WaitForLog(const std::string& text, int times) {
    ASSERT_TRUE(WaitForText(folder_ / "capture.err", text, times)) << Log();
  }
  std::string Log() const { return ReadText(folder_ / "capture.err"); }
  std::string CalculatorLog() const {
    return ReadText(folder_ / "calculator.out") + ReadText(folder_ / "calculator.err");
  }
  std::optional<Picture> Saved(const std::string& name) const {
    return DecodeBmp(ReadBytes(folder_ / name));
  }
  std::string Cable() const { return folder_ / "cable"; }
  std::string Image() const { return folder_ / "screen.bmp"; }

  TempFolder folder_;
  PseudoTerminal terminal_;
  std::unique_ptr<ChildProcess> capture_;
  std::unique_ptr<ChildProcess> calculator_;
};

// One capture, three calculators in turn: a 1-, a 2- and a 3-layer picture.
TEST_F(BlackCableEndToEnd, EachLayerCountArrivesPixelForPixel) {
  StartCapture({"--count", "3", folder_ / "shot{}.bmp"});
  for (const int layers : {1, 2, 3}) {
    SCOPED_TRACE(std::to_string(layers) + " layers");
    WaitForLog("Waiting to recieve...\n", layers);
    StartCalculator({"--count", "1", "--layers", std::to_string(layers)});
    ASSERT_EQ(FinishCalculator(), kCalculatorDone) << CalculatorLog();
  }
  ASSERT_EQ(capture_->Wait(), kCaptureDone) << Log();
  for (const int layers : {1, 2, 3})
    EXPECT_EQ(Saved("shot" + std::to_string(layers) + ".bmp"), NearestGreys(AllGreys(), layers))
        << layers << " layers";
  EXPECT_EQ(Log().rfind("Using the BlackLink cable on " + terminal_.Node() + "\n", 0), 0u) << Log();
  EXPECT_EQ(CountOf(Log(), "Error"), 0) << Log();
}

// The PC sends the request bit by bit and the calculator answers with its
// screen; a picture first, so that the calculator is resting between its own.
TEST_F(BlackCableEndToEnd, TheScreenRequestIsAnsweredPixelForPixel) {
  StartCalculator({"--count", "2", "--layers", "2", "--interval", "600"});
  StartCapture({"--count", "1", folder_ / "first.bmp"});
  ASSERT_EQ(capture_->Wait(), kCaptureDone) << Log();
  StartCapture({"--request-screen", folder_ / "screen-answer.bmp"});
  ASSERT_EQ(capture_->Wait(), kCaptureDone) << Log();
  EXPECT_EQ(StopCalculator(), kCalculatorInterrupted) << CalculatorLog();

  EXPECT_EQ(Saved("first.bmp"), NearestGreys(AllGreys(), 2));
  EXPECT_EQ(Saved("screen-answer.bmp"), NearestGreys(AllGreys(), 1));
  EXPECT_NE(CalculatorLog().find("Screen requests: 1 answered, 1 screens sent in all"),
            std::string::npos)
      << CalculatorLog();
}

// Each model of the family, asked by name, answers over the black cable; the
// file holds the part of the screen its display shows. Asked with auto, a
// TI-92 (which leaves a request to the other address unanswered) is found.
TEST_F(BlackCableEndToEnd, EachModelAnswersTheScreenRequestPixelForPixel) {
  struct Case {
    CalculatorModel calculator;
    const char* asked;
  };
  const Case cases[] = {
      {CalculatorModel::kTi92, "ti92"},          {CalculatorModel::kTi92Plus, "ti92plus"},
      {CalculatorModel::kVoyage200, "v200"},     {CalculatorModel::kTi89, "ti89"},
      {CalculatorModel::kTi89Titanium, "ti89t"}, {CalculatorModel::kTi92, "auto"},
  };
  for (const Case& c : cases) {
    const CalculatorRow& row = CalculatorRowOf(c.calculator);
    SCOPED_TRACE(std::string(row.name) + " asked as " + c.asked);
    const std::string name = std::string(row.option) + "-asked-" + c.asked + ".bmp";
    StartCalculator({"--listen", "--model", row.option});
    StartCapture({"--request-screen", "--model", c.asked, folder_ / name});
    EXPECT_EQ(capture_->Wait(), kCaptureDone) << Log();
    EXPECT_EQ(StopCalculator(), kCalculatorDone) << CalculatorLog();
    EXPECT_EQ(Saved(name),
              PictureOnCanvas(NearestGreys(AllGreys(), 1), row.visibleWidth, row.visibleHeight));
    EXPECT_NE(Log().find(std::string(row.name) + " answered\n"), std::string::npos) << Log();
  }
}

// A USB serial adapter pulled out, while the capture waits and in the middle
// of a picture (the calculator held still, so that it cannot finish first):
// the capture says so and exits 1 with no file. With the adapter plugged in
// again (a fresh node), the next capture gets its picture. On this cable the
// library takes a failed modem-line request's error code for line levels, so
// a vanished adapter only ever shows as read time-outs: the capture finds
// out by asking, after each, whether the cable is still there.
TEST_F(BlackCableEndToEnd, AnAdapterPulledOutIsReportedAndTheNextCaptureWorks) {
  for (const bool midTransfer : {false, true}) {
    SCOPED_TRACE(midTransfer ? "in the middle of a picture" : "while waiting");
    std::filesystem::remove(folder_ / "cut.bmp");
    StartCapture({"--count", "1", folder_ / "cut.bmp"}, "30");
    WaitForLog("Waiting to recieve...\n", 1);
    if (midTransfer) {
      StartCalculator({"--count", "1", "--layers", "3"});
      WaitForLog("Recieving a 3 layer picture...\n", 1);
      calculator_->Signal(SIGSTOP);
    }
    const std::string node = terminal_.Node();
    terminal_.Close();
    ASSERT_FALSE(std::filesystem::exists(node));
    EXPECT_EQ(capture_->Wait(), kCaptureFailed) << Log();
    EXPECT_NE(Log().find("the BlackLink cable was unplugged\n"), std::string::npos) << Log();
    EXPECT_FALSE(std::filesystem::exists(folder_ / "cut.bmp"));
    calculator_.reset();  // killed: the next one lets go of what it held

    terminal_.Open();
    std::filesystem::remove(folder_ / "after.bmp");
    StartCapture({"--count", "1", folder_ / "after.bmp"});
    WaitForLog("Waiting to recieve...\n", 1);
    StartCalculator({"--count", "1", "--layers", "1"});
    EXPECT_EQ(FinishCalculator(), kCalculatorDone) << CalculatorLog();
    ASSERT_EQ(capture_->Wait(), kCaptureDone) << Log();
    EXPECT_EQ(Saved("after.bmp"), NearestGreys(AllGreys(), 1));
  }
}

}  // namespace

}  // namespace lumigrab
