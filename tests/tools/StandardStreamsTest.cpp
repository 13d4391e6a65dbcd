// lumigrab-capture as a user runs it with standard output or error closed,
// or with a reader that goes away: the picture and the cable file stay
// whole, and a broken pipe is reported with exit status 1, not a signal.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "calculator/CalculatorLoop.h"
#include "calculator/SampleScreens.h"
#include "image/Bmp.h"
#include "tests/support/BmpReadBack.h"
#include "image/LayerEncoding.h"
#include "link/virtual/VirtualCable.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;

Picture DemoScreen() { return NearestGreys(SampleScreens()[0].picture, 1); }

TEST(StandardStreams, APipeWhoseReaderHasGoneIsReportedWithStatusOne) {
  TempFolder folder;
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  close(ends[0]);  // the reader is gone before the picture is written
  ChildProcess capture({CAPTURE_TOOL, "--demo", "--request-screen", "-"},
                       ChildStream::Descriptor(ends[1]), ChildStream::File(folder / "err.txt"));
  close(ends[1]);
  EXPECT_EQ(capture.Wait(), kCaptureFailed);
  const std::string err = ReadText(folder / "err.txt");
  EXPECT_NE(err.find("lumigrab-capture: writing the picture to standard output failed\n"),
            std::string::npos)
      << err;
}

TEST(StandardStreams, WithStandardErrorClosedStandardOutputHoldsThePictureAlone) {
  TempFolder folder;
  ChildProcess capture({CAPTURE_TOOL, "--demo", "--request-screen", "-"},
                       ChildStream::File(folder / "out.bmp"), ChildStream::Closed());
  ASSERT_EQ(capture.Wait(), kCaptureDone);
  EXPECT_EQ(ReadBytes(folder / "out.bmp"), EncodeBmp(DemoScreen()));
}

// "-" with standard output closed from the start (">&-"): the picture has
// nowhere to go. The tool says so before it asks for any picture, with
// status 1, rather than write it into the /dev/null put there to keep the
// descriptor's number taken.
TEST(StandardStreams, APictureForAStandardOutputClosedAtTheStartIsRefused) {
  TempFolder folder;
  for (const char* format : {"png", "bmp"}) {
    SCOPED_TRACE(format);
    ChildProcess capture({CAPTURE_TOOL, "--demo", "--request-screen", "--format", format, "-"},
                         ChildStream::Closed(), ChildStream::File(folder / "err.txt"));
    EXPECT_EQ(capture.Wait(), kCaptureFailed);
    EXPECT_EQ(ReadText(folder / "err.txt"), "lumigrab-capture: standard output is not open\n");
  }
}

// The calculator's end is played here; the capture's standard output,
// closed, must not become the cable file that it then writes the saved
// file's name into.
TEST(StandardStreams, WithStandardOutputClosedTheCableFileStaysACable) {
  TempFolder folder;
  const std::string path = folder / "cable";
  std::string error;
  const auto calculator = VirtualCable::Open(path, CableEnd::kCalculator, error);
  ASSERT_TRUE(calculator) << error;
  ChildProcess capture({CAPTURE_TOOL, "--virtual-cable", path, "--wait", "300", folder / "shot.bmp"},
                       ChildStream::Closed(), ChildStream::File(folder / "err.txt"));
  // Sent until whole: a loaded machine may make one attempt fail, and the
  // capture then waits for the next. The first bit waits for the capture to start.
  CalculatorLoop device(*calculator, CalculatorLoop::kTransitionTimeout, std::chrono::milliseconds(60000));
  const std::atomic<bool> stop{false};
  const std::vector<uint8_t> transfer = EncodeTransfer(AllGreys(), 1);
  bool sent = false;
  for (int attempt = 0; attempt < 10 && !sent; ++attempt)
    sent = device.Send(transfer, stop).outcome == CalculatorLoop::Outcome::kSent;
  ASSERT_TRUE(sent) << ReadText(folder / "err.txt");
  ASSERT_EQ(capture.Wait(), kCaptureDone) << ReadText(folder / "err.txt");
  EXPECT_EQ(DecodeBmp(ReadBytes(folder / "shot.bmp")), NearestGreys(AllGreys(), 1));
  EXPECT_TRUE(VirtualCable::Open(path, CableEnd::kPc, error)) << error;
}

}  // namespace

}  // namespace lumigrab
