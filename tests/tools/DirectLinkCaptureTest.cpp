// lumigrab-capture --cable directlink as a user runs it: the real calculator
// and cable libraries in the program, the fake libusb preloaded under them,
// and the calculator's far end (a TI-89 Titanium, a TI-84 Plus, a CE...) in
// this test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "chooser/PortEntries.h"
#include "image/GifRecorder.h"
#include "link/direct/UsbCalculatorPort.h"
#include "tests/support/BmpReadBack.h"
#include "tests/support/CalculatorOnUsbPort.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FakeUsbFarEnd.h"
#include "tests/support/NspireCalculator.h"
#include "tests/support/NspireCalculatorEnds.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/PngReadBack.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TitaniumCalculator.h"
#include "tests/support/TitaniumScreens.h"
#include "tests/support/UsbCalculatorEnds.h"

namespace lumigrab {

namespace {

namespace fs = std::filesystem;

const std::string kMissing = std::string("No access to Calculator (USB): ") + kNoUsbCalculatorText + "\n";

// Runs the tool with the fake libusb preloaded: it finds whichever fake
// device the test has made, through the variable that device set. The
// tool and the fake are the built ones unless copies are named.
int RunCapture(std::vector<std::string> arguments, const std::string& out, const std::string& err,
               const std::string& tool = CAPTURE_TOOL, const std::string& fakeUsb = FAKE_USB_LIBRARY) {
  const char* before = std::getenv("LD_PRELOAD");
  const std::string kept = before ? before : "";
  setenv("LD_PRELOAD", FakeUsbFarEnd::Preload(fakeUsb).c_str(), 1);
  // A sanitized build wants its runtime loaded first; the fake goes before it.
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string keptAsan = asan ? asan : "";
  setenv("ASAN_OPTIONS", (keptAsan + ":verify_asan_link_order=0").c_str(), 1);
  arguments.insert(arguments.begin(), tool);
  const int status = RunTool(arguments, out, err);
  before ? setenv("LD_PRELOAD", kept.c_str(), 1) : unsetenv("LD_PRELOAD");
  asan ? setenv("ASAN_OPTIONS", keptAsan.c_str(), 1) : unsetenv("ASAN_OPTIONS");
  return status;
}

class DirectLinkCaptureTest : public ::testing::Test {
 protected:
  int Capture(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--cable", "directlink", "--request-screen"});
    return RunCapture(arguments, out_, err_);
  }

  TempFolder folder_;
  std::string out_ = folder_ / "out";
  std::string err_ = folder_ / "err";
  CalculatorOnUsbPort<TitaniumCalculator> calculator_{FakeUsbIdentity{0xe004, 0x0103, "TI-89 Titanium"},
                                                     TitaniumPattern()};
};

// The visible 160 x 100 by default, the whole buffer with --full, each pixel
// as the calculator holds it; the libraries say nothing of their own.
TEST_F(DirectLinkCaptureTest, SavesTheScreenPixelForPixel) {
  const struct {
    std::vector<std::string> options;
    int width, height;
  } cases[] = {{{}, 160, 100}, {{"--full"}, 240, 128}, {{"--model", "ti89t"}, 160, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    const std::string shot = folder_ / "shot.bmp";
    fs::remove(shot);
    std::vector<std::string> arguments = c.options;
    arguments.push_back(shot);
    ASSERT_EQ(Capture(arguments), 0) << ReadText(err_);
    const auto picture = DecodeBmp(ReadBytes(shot));
    ASSERT_TRUE(picture);
    EXPECT_EQ(*picture, TitaniumPicture(TitaniumPattern(), c.width, c.height));
    const std::string log = ReadText(err_);
    EXPECT_NE(log.find("Using the TI-89 Titanium on USB\n"), std::string::npos) << log;
    for (const char* chatter : {"ticalcs", "ticables", "libusb", "WARNING", "CRITICAL", "INFO"})
      EXPECT_EQ(log.find(chatter), std::string::npos) << log;
  }
  EXPECT_EQ(calculator_.ScreensSent(), 3);
  EXPECT_EQ(calculator_.Fault(), "");
}

// A calculator that does not answer: a clear failure, no file, and the
// libraries' own complaints only with --verbose; the next run captures.
TEST_F(DirectLinkCaptureTest, ATimeOutFailsClearlyAndTheNextCaptureSucceeds) {
  calculator_.Set([](TitaniumCalculator& calculator) { calculator.IgnoreRequests(2); });
  const std::string shot = folder_ / "shot.bmp";
  const std::string reason =
      "lumigrab-capture: the TI-89 Titanium did not answer (is it on, and not busy with another transfer?)\n";
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose);
    EXPECT_EQ(Capture(verbose ? std::vector<std::string>{"--verbose", shot} : std::vector<std::string>{shot}), 1);
    const std::string log = ReadText(err_);
    EXPECT_NE(log.find(reason), std::string::npos) << log;
    EXPECT_EQ(log.find("ticables") != std::string::npos, verbose) << log;
    EXPECT_FALSE(fs::exists(shot));
  }
  ASSERT_EQ(Capture({shot}), 0) << ReadText(err_);
  EXPECT_EQ(DecodeBmp(ReadBytes(shot)), TitaniumPicture(TitaniumPattern(), 160, 100));
}

// Any other model is refused before the calculator is asked anything.
TEST_F(DirectLinkCaptureTest, AnotherModelIsRefusedWithTheWayOut) {
  const std::string shot = folder_ / "shot.bmp";
  EXPECT_EQ(Capture({"--model", "ti92plus", shot}), 1);
  EXPECT_NE(ReadText(err_).find("lumigrab-capture: the TI-92 Plus has no USB port of its own; only the TI-84 "
                                "Plus, TI-82 Advanced, TI-89 Titanium, TI-84 Plus Silver Edition, TI-84 Plus C "
                                "Silver Edition, TI-84 Plus CE, TI-83 Premium CE, TI-84 Plus T or TI-Nspire have "
                                "one. Use --model auto with --cable directlink, or a link cable for the TI-92 "
                                "Plus\n"),
            std::string::npos)
      << ReadText(err_);
  EXPECT_FALSE(fs::exists(shot));
  EXPECT_EQ(calculator_.ScreensSent(), 0);
}

// The picture a screen should make: one bit black on white, sixteen greys
// as level * 0x11 in each channel, or each colour
// channel widened to eight bits with its top bits repeated below, so that
// its top five or six bits are the calculator's own value.
Picture ExpectedPicture(const Screen& screen) {
  Picture picture(screen.width, screen.height);
  for (int y = 0; y < screen.height; ++y)
    for (int x = 0; x < screen.width; ++x) {
      const size_t at = static_cast<size_t>(y) * screen.RowBytes();
      if (screen.format == PixelFormat::kMono1) {
        if (screen.bytes[at + static_cast<size_t>(x / 8)] & (0x80 >> (x % 8))) picture.At(x, y) = 0x000000;
        continue;
      }
      if (screen.format == PixelFormat::kGrey4) {
        const uint8_t both = screen.bytes[at + static_cast<size_t>(x / 2)];
        picture.At(x, y) = (x % 2 == 0 ? both >> 4 : both & 0x0F) * 0x111111u;  // a grey, each channel alike
        continue;
      }
      const size_t i = at + 2 * static_cast<size_t>(x);
      const uint32_t v = screen.bytes[i] | uint32_t{screen.bytes[i + 1]} << 8;
      const uint32_t r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
      picture.At(x, y) = ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
    }
  return picture;
}

// Each calculator of the newer protocol found by auto, and its screen saved
// at its own size: mono as black and white, colour in full 24-bit colour in
// a BMP and a PNG alike.
TEST(DirectLinkCaptureCalculatorsTest, SavesEachCalculatorsScreenAtItsOwnSizeAndColours) {
  for (const UsbCalculatorEnd& end : DusbCalculatorEnds()) {
    if (end.name == "TI-82 Advanced" || end.name == "TI-84 Plus Silver Edition" || end.name == "TI-83 Premium CE")
      continue;  // answer as their siblings do (tests/link/direct)
    SCOPED_TRACE(end.name);
    TempFolder folder;
    CalculatorOnUsbPort<DusbCalculator> calculator(end.identity, DusbParameters(end));
    for (const char* name : {"shot.bmp", "shot.png"}) {
      const std::string shot = folder / name;
      ASSERT_EQ(RunCapture({"--cable", "directlink", "--request-screen", shot}, folder / "out", folder / "err"), 0)
          << ReadText(folder / "err");
      const std::string log = ReadText(folder / "err");
      EXPECT_NE(log.find("Using the " + end.name + " on USB\n"), std::string::npos) << log;
      const auto picture = std::string(name).ends_with(".bmp") ? DecodeBmp(ReadBytes(shot)) : DecodePng(ReadBytes(shot));
      ASSERT_TRUE(picture);
      EXPECT_TRUE(*picture == ExpectedPicture(end.screen));
    }
    EXPECT_EQ(calculator.Fault(), "");
  }
}

// A TI-Nspire found by auto or named, its screen saved at 320 x 240: the
// classic's sixteen greys as greys, the CX's colours in full colour.
TEST(DirectLinkCaptureCalculatorsTest, SavesEachNspiresScreenInItsGreysOrColours) {
  for (const NspireEnd& end : NspireEnds()) {
    SCOPED_TRACE(end.name);
    TempFolder folder;
    CalculatorOnUsbPort<NspireCalculator> calculator(end.identity, end.screen, end.productName);
    const struct {
      const char* model;
      const char* name;
    } cases[] = {{"auto", "shot.bmp"}, {"nspire", "shot.png"}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.model);
      const std::string shot = folder / c.name;
      ASSERT_EQ(RunCapture({"--cable", "directlink", "--model", c.model, "--request-screen", shot}, folder / "out",
                           folder / "err"),
                0)
          << ReadText(folder / "err");
      const std::string log = ReadText(folder / "err");
      EXPECT_NE(log.find("Using the " + end.name + " on USB\n"), std::string::npos) << log;
      const auto picture = std::string(c.name).ends_with(".bmp") ? DecodeBmp(ReadBytes(shot)) : DecodePng(ReadBytes(shot));
      ASSERT_TRUE(picture);
      EXPECT_TRUE(*picture == ExpectedPicture(end.screen));
    }
    EXPECT_EQ(calculator.ScreensSent(), 2);
    EXPECT_EQ(calculator.Fault(), "");
  }
}

// A recording of a CE's photo-like screen says once that its colours were
// reduced to 256; one of a few colours does not.
TEST(DirectLinkCaptureCalculatorsTest, ARecordingSaysOnceWhenItReducedAColourScreen) {
  for (const UsbCalculatorEnd& end : DusbCalculatorEnds()) {
    if (end.name != "TI-84 Plus CE" && end.name != "TI-84 Plus C Silver Edition") continue;
    SCOPED_TRACE(end.name);
    TempFolder folder;
    CalculatorOnUsbPort<DusbCalculator> calculator(end.identity, DusbParameters(end));
    ASSERT_EQ(RunCapture({"--cable", "directlink", "--request-screen", "--count", "3", "--record",
                          folder / "screen.gif"},
                         folder / "out", folder / "err"),
              0)
        << ReadText(folder / "err");
    const std::string log = ReadText(folder / "err");
    const std::string notice = std::string("lumigrab-capture: ") + kQuantisedText + "\n";
    const size_t first = log.find(notice);
    EXPECT_EQ(first != std::string::npos, end.name == "TI-84 Plus CE") << log;
    if (first != std::string::npos) {
      EXPECT_EQ(log.find(notice, first + 1), std::string::npos) << log;
    }
  }
}

// Without --port and --cable the tool finds the calculator as the window
// does: an LPT1 that cannot be opened gives way to the calculator on USB,
// which standard error names; --port lpt1 keeps to LPT1, and a run waiting
// for transfers takes no calculator that only answers requests.
TEST_F(DirectLinkCaptureTest, WithoutALinkOptionTheCalculatorOnUsbStandsInForLpt1) {
  {
    std::string error;
    const auto lpt = OpenPortEntries(BackendChoice{}, error);
    ASSERT_TRUE(lpt) << error;
    lpt->Choose(0);
    if (lpt->Usable()) GTEST_SKIP() << "LPT1 can be opened here";
  }
  const std::string shot = folder_ / "shot.bmp";
  const std::string usingIt = "lumigrab-capture: using the TI-89 Titanium (USB)\n";
  const struct {
    std::vector<std::string> options;
    int status;
    bool found;  // the calculator on USB was taken
  } cases[] = {
      {{"--request-screen"}, 0, true},
      {{"--port", "lpt1", "--request-screen"}, 1, false},
      {{}, 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.size());
    fs::remove(shot);
    std::vector<std::string> arguments = c.options;
    arguments.push_back(shot);
    EXPECT_EQ(RunCapture(arguments, out_, err_), c.status);
    const std::string log = ReadText(err_);
    EXPECT_EQ(log.find(usingIt) != std::string::npos, c.found) << log;
    EXPECT_EQ(log.rfind("No access to LPT1: ", 0) == 0, !c.found) << log;
    EXPECT_EQ(fs::exists(shot), c.found);
    if (c.found) {
      EXPECT_EQ(DecodeBmp(ReadBytes(shot)), TitaniumPicture(TitaniumPattern(), 160, 100));
    }
  }
  EXPECT_EQ(calculator_.ScreensSent(), 1);
  EXPECT_EQ(calculator_.Fault(), "");
}

// No calculator on USB (only a SilverLink): said so, exit 1, no file.
TEST(DirectLinkCaptureProblemsTest, AMissingCalculatorIsReported) {
  TempFolder folder;
  FakeUsbFarEnd silverLink(0xe001);
  const std::string shot = folder / "shot.bmp";
  EXPECT_EQ(RunCapture({"--cable", "directlink", "--request-screen", shot}, folder / "out", folder / "err"), 1);
  EXPECT_EQ(ReadText(folder / "err"), kMissing);
  EXPECT_FALSE(fs::exists(shot));
}

// An ordinary user without the udev rule: told which node, and what to do.
TEST(DirectLinkCaptureProblemsTest, ANodeThatMayNotBeOpenedIsReportedWithTheRemedy) {
  if (const std::string why = OrdinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  // The user runs copies: the build may be out of its reach.
  OrdinaryUserCopies copies;
  const std::string tool = copies.Add(CAPTURE_TOOL);
  const std::string fakeUsb = copies.Add(FAKE_USB_LIBRARY);
  ASSERT_FALSE(tool.empty() || fakeUsb.empty()) << "no copies within the ordinary user's reach";
  TempFolder folder;
  FakeUsbFarEnd device(0xe004);
  const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                    fs::perms::others_exec;
  fs::permissions(device.Folder(), open);
  fs::permissions(folder.Path(), open | fs::perms::others_write);
  const std::string node = device.Folder() + "/dev/bus/usb/001/002";
  fs::permissions(node, fs::perms::owner_read | fs::perms::owner_write);
  const std::string shot = folder / "shot.bmp";
  const auto log = RunAsOrdinaryUser([&] {
    const int status =
        RunCapture({"--cable", "directlink", "--request-screen", shot}, folder / "out", folder / "err", tool, fakeUsb);
    return std::to_string(status) + " " + ReadText(folder / "err");
  });
  ASSERT_TRUE(log);
  EXPECT_EQ(log->rfind("1 No access to Calculator (USB): no permission to open the calculator's USB node " + node, 0), 0u)
      << *log;
  EXPECT_TRUE(log->ends_with(
      "; install the udev rule for the calculator (see the README), then plug it in again\n"))
      << *log;
  EXPECT_FALSE(fs::exists(shot));
  EXPECT_EQ(device.Opens(), 0);
}

}  // namespace

}  // namespace lumigrab
