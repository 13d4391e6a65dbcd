// lumigrab-capture with a TI-Nspire that sends each part of its screen
// slowly (well within the wait a read is allowed, far too slowly for a
// screen to arrive whole before the test's guard): --wait ends the request
// at its deadline, and Ctrl+C during --record ends the recording at once
// with the frame that had arrived kept in the GIF; a part that comes too
// late fails its request, and the next one asked under --wait is answered.
// The real calculator and
// cable libraries run in the program over the fake libusb preloaded.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/FakeUsbFarEnd.h"
#include "tests/support/GifReadBack.h"
#include "tests/support/NspireCalculator.h"
#include "tests/support/NspireCalculatorEnds.h"
#include "tests/support/PacedUsbCalculator.h"
#include "tests/support/TempFolder.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;
using SlowNspire = PacedUsbCalculator<NspireCalculator>;

// The fake libusb preloaded under every child started while it lives.
class PreloadedFakeUsb {
 public:
  PreloadedFakeUsb() {
    const char* before = std::getenv("LD_PRELOAD");
    kept_ = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("LD_PRELOAD", FakeUsbFarEnd::Preload(FAKE_USB_LIBRARY).c_str(), 1);
    // A sanitized build wants its runtime loaded first; the fake goes before it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    keptAsan_ = asan ? std::optional<std::string>(asan) : std::nullopt;
    setenv("ASAN_OPTIONS", (keptAsan_.value_or("") + ":verify_asan_link_order=0").c_str(), 1);
  }
  ~PreloadedFakeUsb() {
    kept_ ? setenv("LD_PRELOAD", kept_->c_str(), 1) : unsetenv("LD_PRELOAD");
    keptAsan_ ? setenv("ASAN_OPTIONS", keptAsan_->c_str(), 1) : unsetenv("ASAN_OPTIONS");
  }
  PreloadedFakeUsb(const PreloadedFakeUsb&) = delete;
  PreloadedFakeUsb& operator=(const PreloadedFakeUsb&) = delete;

 private:
  std::optional<std::string> kept_, keptAsan_;
};

// The PC's transfer, by its ports: a request to the screenshot service, or
// the acknowledgement of one of its packets.
uint16_t Port(const std::vector<uint8_t>& transfer, size_t at) {
  return static_cast<uint16_t>(transfer[at] << 8 | transfer[at + 1]);
}
bool AsksForScreen(const std::vector<uint8_t>& transfer) {
  return transfer.size() > 16 && Port(transfer, 8) == 0x4024 && Port(transfer, 4) >= 0x8001;
}
bool AcknowledgesScreenPart(const std::vector<uint8_t>& transfer) {
  return transfer.size() >= 16 && Port(transfer, 4) == 0x00FF && Port(transfer, 8) == 0x4024;
}

// Each part of every screen from the first slow one on comes 1.5 s after
// the PC acknowledged the part before.
SlowNspire::Pace SlowFrom(int firstSlow) {
  return [firstSlow, screens = 0](const std::vector<uint8_t>& transfer) mutable {
    if (AsksForScreen(transfer)) ++screens;
    return AcknowledgesScreenPart(transfer) && screens >= firstSlow ? 1500ms : 0ms;
  };
}

int ScreenRequests(NspireCalculator& calculator) {
  int count = 0;
  for (const uint16_t service : calculator.Asked()) count += service == 0x4024;
  return count;
}

std::vector<std::string> Capture(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {CAPTURE_TOOL, "--cable", "directlink", "--request-screen"});
  return arguments;
}

TEST(SlowNspireCapture, WaitEndsTheRequestAtItsDeadline) {
  const NspireEnd end = NspireEnds().front();
  SlowNspire calculator(end.identity, SlowFrom(1), end.screen, end.productName);
  TempFolder folder;
  const PreloadedFakeUsb preloaded;
  const std::string shot = folder / "shot.bmp";
  EXPECT_EQ(RunTool(Capture({"--wait", "3", shot}), folder / "out", folder / "err"), kCaptureWaitedOut)
      << ReadText(folder / "err");
  EXPECT_NE(ReadText(folder / "err").find("lumigrab-capture: no screen arrived within 3 s"), std::string::npos)
      << ReadText(folder / "err");
  EXPECT_FALSE(std::filesystem::exists(shot));
}

TEST(SlowNspireCapture, CtrlCDuringARecordingKeepsTheFrameThatArrived) {
  const NspireEnd end = NspireEnds().back();
  // The first screen at once, the second slowly.
  SlowNspire calculator(end.identity, SlowFrom(2), end.screen, end.productName);
  TempFolder folder;
  const PreloadedFakeUsb preloaded;
  const std::string gif = folder / "r.gif";
  ChildProcess recorder(Capture({"--record", gif}), folder / "out", folder / "err");
  // Stopped once the second screen has begun to come.
  ASSERT_TRUE(calculator.Wait([](NspireCalculator& far) { return ScreenRequests(far) >= 2; }))
      << ReadText(folder / "err");
  recorder.Signal(SIGINT);
  EXPECT_EQ(recorder.Wait(std::chrono::seconds(60)), kCaptureDone) << ReadText(folder / "err");
  EXPECT_EQ(ReadText(folder / "out"), gif + "\n");
  const auto recording = ReadGif(gif);
  ASSERT_TRUE(recording) << "not a whole GIF";
  ASSERT_EQ(recording->frames.size(), 1u);
  EXPECT_EQ(recording->frames[0].screen.Width(), 320);
  EXPECT_EQ(recording->frames[0].screen.Height(), 240);
}

TEST(SlowNspireCapture, ARequestAfterALatePacketIsAnswered) {
  const NspireEnd end = NspireEnds().front();
  // The second part of the first screen comes past the 2 s a read waits.
  SlowNspire::Pace late = [parts = 0](const std::vector<uint8_t>& transfer) mutable {
    return AcknowledgesScreenPart(transfer) && ++parts == 2 ? 2600ms : 0ms;
  };
  SlowNspire calculator(end.identity, late, end.screen, end.productName);
  TempFolder folder;
  const PreloadedFakeUsb preloaded;
  const std::string shot = folder / "shot.bmp";
  EXPECT_EQ(RunTool(Capture({"--wait", "60", shot}), folder / "out", folder / "err"), kCaptureDone)
      << ReadText(folder / "err");
  const std::string log = ReadText(folder / "err");
  EXPECT_NE(log.find("Error recieving picture"), std::string::npos) << log;
  EXPECT_EQ(log.find("was not a screen"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::exists(shot));
  EXPECT_EQ(calculator.Fault(), "");
}

}  // namespace

}  // namespace lumigrab
