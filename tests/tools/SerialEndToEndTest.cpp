// lumigrab-capture on the grey serial cable through the real cable library,
// with a pseudo-terminal standing in for the serial port: a small preloaded
// fixture answers the two serial-port requests a terminal lacks, and the test
// plays the cable's far end, writing whole transfers at about 9600 baud.
// Nothing is timed: the test waits for the capture's own status texts.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/BmpReadBack.h"
#include "image/LayerEncoding.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tests/tools/PreloadedCapture.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;

class SerialEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(terminal_.Node().empty()); }
  void TearDown() override { capture_.reset(); }

  void StartCapture(int count, const std::string& waitSeconds = "600") {
    std::filesystem::remove(folder_ / "capture.err");  // no wait reads the capture before's
    capture_ = StartPreloadedCapture(
        SERIAL_SHIM, {},
        {"--cable", "graylink:" + terminal_.Node(), "--count", std::to_string(count), "--wait",
         waitSeconds, folder_ / "shot{}.bmp"},
        folder_ / "capture.out", folder_ / "capture.err");
    WaitForLog("Waiting to recieve...\n", 1);
  }

  std::string Log() const { return ReadText(folder_ / "capture.err"); }
  // Waits until the capture has shown text `times` times (or ended).
  void WaitForLog(const std::string& text, int times) {
    ASSERT_TRUE(WaitForText(folder_ / "capture.err", text, times)) << Log();
  }
  // Waits for the capture to be listening again after a picture or an error:
  // its pause is over and a moment has passed for it to start waiting.
  void WaitUntilListening(int waitingTexts) {
    WaitForLog("Waiting to recieve...\n", waitingTexts);
    std::this_thread::sleep_for(500ms);
  }

  // Writes bytes as the cable would hand them over at about 9600 baud.
  void Send(const std::vector<uint8_t>& bytes) {
    constexpr size_t kChunk = 48;  // 50 ms at 960 bytes a second
    for (size_t at = 0; at < bytes.size(); at += kChunk) {
      const size_t size = std::min(kChunk, bytes.size() - at);
      ASSERT_EQ(write(terminal_.Master(), bytes.data() + at, size), static_cast<ssize_t>(size));
      std::this_thread::sleep_for(50ms);
    }
  }

  std::optional<Picture> Saved(int number) const {
    return DecodeBmp(ReadBytes(folder_ / ("shot" + std::to_string(number) + ".bmp")));
  }

  TempFolder folder_;
  PseudoTerminal terminal_;
  std::unique_ptr<ChildProcess> capture_;
};

TEST_F(SerialEndToEnd, PicturesOfEveryLayerCountArrivePixelForPixel) {
  StartCapture(3);
  for (const int layers : {1, 2, 3}) {
    Send(EncodeTransfer(AllGreys(), layers));
    WaitUntilListening(layers + 1);
  }
  ASSERT_EQ(capture_->Wait(), kCaptureDone) << Log();
  for (const int layers : {1, 2, 3}) EXPECT_EQ(Saved(layers), NearestGreys(AllGreys(), layers)) << layers;
  EXPECT_EQ(Log().rfind("Using the GrayLink cable on " + terminal_.Node() + "\n", 0), 0u) << Log();
  EXPECT_EQ(CountOf(Log(), "Error"), 0) << Log();
}

// A transfer cut short gives the error text; the rest of a rejected one,
// still streaming in, is not taken for a header; the next picture arrives.
TEST_F(SerialEndToEnd, AfterACutTransferAndARejectedOneTheNextPictureArrives) {
  StartCapture(1);
  std::vector<uint8_t> cut = EncodeTransfer(AllGreys(), 2);
  cut.resize(3 + 1000);
  Send(cut);
  WaitForLog("Error recieving picture\n", 1);
  WaitUntilListening(2);

  std::vector<uint8_t> rejected = {'D', 'S', 4, 0, 0, 2};  // the rest would pass for a header
  rejected.resize(1500, 0xC3);
  Send(rejected);
  WaitForLog("Error recieving picture\n", 2);
  WaitUntilListening(3);

  Send(EncodeTransfer(AllGreys(), 1));
  ASSERT_EQ(capture_->Wait(), kCaptureDone) << Log();
  EXPECT_EQ(Saved(1), NearestGreys(AllGreys(), 1));
  EXPECT_EQ(CountOf(Log(), "Error recieving picture"), 2) << Log();
  EXPECT_EQ(CountOf(Log(), "Recieving a 2 layer picture..."), 1) << Log();  // the cut one only
  EXPECT_EQ(CountOf(Log(), "Recieving a 1 layer picture...Done"), 1) << Log();
}

// A USB serial adapter pulled out while the capture waits: it says so and
// exits 1; plugged in again (a fresh node), the next capture gets its picture.
TEST_F(SerialEndToEnd, AnAdapterPulledOutIsReportedAndTheNextCaptureWorks) {
  StartCapture(1, "30");
  const std::string node = terminal_.Node();
  terminal_.Close();
  ASSERT_FALSE(std::filesystem::exists(node));
  EXPECT_EQ(capture_->Wait(), kCaptureFailed) << Log();
  EXPECT_NE(Log().find("the GrayLink cable was unplugged\n"), std::string::npos) << Log();
  EXPECT_FALSE(Saved(1));

  terminal_.Open();
  StartCapture(1);
  WaitUntilListening(1);
  Send(EncodeTransfer(AllGreys(), 1));
  ASSERT_EQ(capture_->Wait(), kCaptureDone) << Log();
  EXPECT_EQ(Saved(1), NearestGreys(AllGreys(), 1));
}

}  // namespace

}  // namespace lumigrab
