// lumigrab-capture on the SilverLink through the real cable library, the
// fake libusb preloaded under it and the cable's far end played here: grey
// pictures and screen requests pixel for pixel, empty reads and a read
// time-out in the middle of a picture, and the cable pulled out idle and
// mid-picture, each followed by a good capture. Nothing is timed: the test
// waits for the capture's own status texts, within bounds for a broken run.
#include <filesystem>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "calculator/SampleScreens.h"
#include "chooser/PortEntries.h"
#include "calculator/ScreenResponder.h"
#include "tests/support/BmpReadBack.h"
#include "image/LayerEncoding.h"
#include "image/PictureRegion.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeUsbFarEnd.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tests/tools/PreloadedCapture.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;

constexpr const char* kUnplugged = "lumigrab-capture: the SilverLink cable was unplugged\n";

class UsbEndToEnd : public ::testing::Test {
 protected:
  void TearDown() override { capture_.reset(); }

  void Start(std::vector<std::string> arguments) {
    std::filesystem::remove(folder_ / "capture.err");
    arguments.insert(arguments.begin(), {"--cable", "silverlink"});
    capture_ = StartPreloadedCapture(FakeUsbFarEnd::Preload(FAKE_USB_LIBRARY), {}, arguments,
                                     folder_ / "capture.out", folder_ / "capture.err");
  }
  // Pictures into shot1.bmp, shot2.bmp...; returns once the capture waits.
  void StartCapture(int count, const std::string& waitSeconds = "120") {
    Start({"--count", std::to_string(count), "--wait", waitSeconds, folder_ / "shot{}.bmp"});
    WaitForLog("Waiting to recieve...\n", 1);
  }
  std::string Log() const { return ReadText(folder_ / "capture.err"); }
  void WaitForLog(const std::string& text, int times) {
    ASSERT_TRUE(WaitForText(folder_ / "capture.err", text, times)) << Log();
  }
  std::optional<Picture> Saved(int number) const {
    return DecodeBmp(ReadBytes(folder_ / ("shot" + std::to_string(number) + ".bmp")));
  }
  // A fresh capture after a fault gets a whole picture.
  void ExpectAGoodCapture() {
    StartCapture(1);
    device_.Send(EncodeTransfer(AllGreys(), 3));
    ASSERT_EQ(capture_->Wait(), kCaptureDone) << Log();
    EXPECT_EQ(Saved(1), NearestGreys(AllGreys(), 3));
  }

  FakeUsbFarEnd device_{0xe001};
  TempFolder folder_;
  std::unique_ptr<ChildProcess> capture_;
};

TEST_F(UsbEndToEnd, PicturesOfEveryLayerCountArrivePixelForPixel) {
  StartCapture(3);
  for (const int layers : {1, 2, 3}) {
    device_.Send(EncodeTransfer(AllGreys(), layers));
    WaitForLog("Waiting to recieve...\n", layers + 1);
  }
  ASSERT_EQ(capture_->Wait(), kCaptureDone) << Log();
  for (const int layers : {1, 2, 3}) EXPECT_EQ(Saved(layers), NearestGreys(AllGreys(), layers)) << layers;
  EXPECT_EQ(Log().rfind("Using the SilverLink cable on USB\n", 0), 0u) << Log();
  EXPECT_EQ(CountOf(Log(), "Error"), 0) << Log();
}

// Without --port and a link option, the SilverLink found on USB stands in
// for an LPT1 that cannot be opened, and standard error names it.
TEST_F(UsbEndToEnd, WithoutALinkOptionTheSilverLinkStandsInForLpt1) {
  {
    std::string error;
    const auto lpt = OpenPortEntries(BackendChoice{}, error);
    ASSERT_TRUE(lpt) << error;
    lpt->Choose(0);
    if (lpt->Usable()) GTEST_SKIP() << "LPT1 can be opened here";
  }
  capture_ = StartPreloadedCapture(FakeUsbFarEnd::Preload(FAKE_USB_LIBRARY), {},
                                   {"--wait", "120", folder_ / "shot{}.bmp"}, folder_ / "capture.out",
                                   folder_ / "capture.err");
  WaitForLog("Waiting to recieve...\n", 1);
  device_.Send(EncodeTransfer(AllGreys(), 2));
  ASSERT_EQ(capture_->Wait(), kCaptureDone) << Log();
  EXPECT_EQ(Saved(1), NearestGreys(AllGreys(), 2));
  EXPECT_EQ(Log().rfind("lumigrab-capture: using the SilverLink\nUsing the SilverLink cable on USB\n", 0), 0u)
      << Log();
}

// Reads that complete empty are no end of a picture; a read that times out
// in the middle of one fails it, and the next arrives whole.
TEST_F(UsbEndToEnd, EmptyReadsAndAReadTimeOutInTheMiddleOfAPicture) {
  StartCapture(2);
  const std::vector<uint8_t> whole = EncodeTransfer(AllGreys(), 2);
  for (size_t at = 0; at < whole.size(); at += 320) {
    device_.SendPacket({});
    device_.Send({whole.begin() + static_cast<long>(at),
                  whole.begin() + static_cast<long>(std::min(whole.size(), at + 320))});
  }
  WaitForLog("Recieving a 2 layer picture...Done\n", 1);
  WaitForLog("Waiting to recieve...\n", 2);

  std::vector<uint8_t> cut = EncodeTransfer(AllGreys(), 3);
  cut.resize(3 + 4000);
  device_.Send(cut);
  device_.TimeOutRead();
  WaitForLog("Error recieving picture\n", 1);
  // The calculator sends again once the capture has found the line quiet
  // after its pause: by then it has thrown away whatever was left of the
  // cut picture.
  ASSERT_TRUE(device_.WaitForQuietReads(device_.QuietReads() + 2));
  device_.Send(EncodeTransfer(AllGreys(), 1));
  ASSERT_EQ(capture_->Wait(), kCaptureDone) << Log();
  EXPECT_GT(device_.EmptyReads(), 0);
  EXPECT_EQ(Saved(1), NearestGreys(AllGreys(), 2));
  EXPECT_EQ(Saved(2), NearestGreys(AllGreys(), 1));
  EXPECT_EQ(CountOf(Log(), "Recieving a 3 layer picture..."), 1) << Log();  // the cut one, never done
}

TEST_F(UsbEndToEnd, TheScreenOfEveryModelArrivesPixelForPixel) {
  struct Case {
    CalculatorModel model;
    const char* option;
    const char* answered;
    int width, height;
  };
  const Case cases[] = {
      {CalculatorModel::kTi92, "ti92", "TI-92 answered", 240, 128},
      {CalculatorModel::kTi92Plus, "ti92plus", "TI-92 Plus answered", 240, 128},
      {CalculatorModel::kVoyage200, "v200", "Voyage 200 answered", 240, 128},
      {CalculatorModel::kTi89, "ti89", "TI-89 answered", 160, 100},
      {CalculatorModel::kTi89Titanium, "ti89t", "TI-89 Titanium answered", 160, 100},
      {CalculatorModel::kTi89, "auto", "TI-89 or TI-89 Titanium answered", 160, 100},
      {CalculatorModel::kTi92, "auto", "TI-92 answered", 240, 128},
  };
  const Picture screen = SampleScreens()[1].picture;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + ", " + c.answered);
    ScreenResponder responder(c.model);
    responder.SetScreen(screen);
    device_.onWrite = [&](const std::vector<uint8_t>& bytes) {
      for (const uint8_t byte : bytes) device_.Send(responder.Take(byte));
    };
    std::filesystem::remove(folder_ / "screen.bmp");
    Start({"--request-screen", "--model", c.option, folder_ / "screen.bmp"});
    ASSERT_EQ(capture_->Wait(), kCaptureDone) << Log();
    EXPECT_NE(Log().find(std::string(c.answered) + "\n"), std::string::npos) << Log();
    const std::vector<uint8_t> bmp = ReadBytes(folder_ / "screen.bmp");
    EXPECT_EQ(DecodeBmp(bmp), PictureOnCanvas(NearestGreys(screen, 1), c.width, c.height));
    capture_.reset();
    device_.onWrite = nullptr;
  }
}

// Pulled out while the capture waits, or in the middle of a picture: it
// says so, exits 1 and saves nothing; plugged back, the next capture works.
TEST_F(UsbEndToEnd, ACablePulledOutIdleIsReportedAndTheNextCaptureWorks) {
  StartCapture(1);
  device_.Unplug();
  EXPECT_EQ(capture_->Wait(), kCaptureFailed) << Log();
  EXPECT_NE(Log().find(kUnplugged), std::string::npos) << Log();
  EXPECT_FALSE(std::filesystem::exists(folder_ / "shot1.bmp"));
  device_.PlugIn();
  ExpectAGoodCapture();
}

TEST_F(UsbEndToEnd, ACablePulledOutMidPictureSavesNothingAndTheNextCaptureWorks) {
  StartCapture(1);
  std::vector<uint8_t> cut = EncodeTransfer(AllGreys(), 3);
  cut.resize(3 + 6000);
  device_.Send(cut);
  device_.UnplugOnRead();
  EXPECT_EQ(capture_->Wait(), kCaptureFailed) << Log();
  EXPECT_NE(Log().find(kUnplugged), std::string::npos) << Log();
  EXPECT_EQ(CountOf(Log(), "Recieving a 3 layer picture...Done"), 0) << Log();
  EXPECT_FALSE(std::filesystem::exists(folder_ / "shot1.bmp"));
  device_.PlugIn();
  ExpectAGoodCapture();
}

// A screen request whose cable goes away before the answer: the same.
TEST_F(UsbEndToEnd, ACablePulledOutDuringAScreenRequestIsReported) {
  device_.onWrite = [&](const std::vector<uint8_t>&) { device_.UnplugOnRead(); };
  Start({"--request-screen", "--model", "ti92", folder_ / "screen.bmp"});
  EXPECT_EQ(capture_->Wait(), kCaptureFailed) << Log();
  EXPECT_NE(Log().find("the SilverLink cable was unplugged"), std::string::npos) << Log();
  EXPECT_FALSE(std::filesystem::exists(folder_ / "screen.bmp"));
  device_.onWrite = nullptr;
  device_.PlugIn();
  ExpectAGoodCapture();
}

}  // namespace

}  // namespace lumigrab
