// lumigrab-capture as a user runs it for recordings and enlargements, on the
// demo calculator: a recording of requested screens read back, one ended by
// SIGINT, and an enlarged BMP.
#include <csignal>
#include <cstdint>
#include <cstring>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "calculator/SampleScreens.h"
#include "image/LayerEncoding.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "tests/support/GifReadBack.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

namespace {

class RecordProgram : public ::testing::Test {
 protected:
  std::vector<std::string> Words(std::vector<std::string> args) {
    args.insert(args.begin(), CAPTURE_TOOL);
    return args;
  }
  int Run(const std::vector<std::string>& args) {
    return RunTool(Words(args), folder_ / "out.txt", folder_ / "err.txt");
  }
  std::string Out() const { return ReadText(folder_ / "out.txt"); }
  std::string Err() const { return ReadText(folder_ / "err.txt"); }

  TempFolder folder_;
};

// Which of the demo's screens, as a request answers it, screen shows; -1 for none.
int DemoScreenShown(const Picture& screen) {
  const auto& samples = SampleScreens();
  for (size_t i = 0; i < samples.size(); ++i)
    if (screen == NearestGreys(samples[i].picture, 1))
      return static_cast<int>(i);
  return -1;
}

int32_t Int32At(const std::vector<uint8_t>& bytes, size_t at) {
  int32_t value = 0;
  std::memcpy(&value, bytes.data() + at, sizeof value);
  return value;
}

TEST_F(RecordProgram, RecordsRequestedScreensOfTheDemoCalculator) {
  ASSERT_EQ(Run({"--demo", "--request-screen", "--count", "3", "--record", folder_ / "r.gif"}),
            kCaptureDone)
      << Err();
  EXPECT_EQ(Out(), (folder_ / "r.gif") + "\n");
  std::string threeRequests;
  for (int i = 0; i < 3; ++i)
    threeRequests += "Requesting the screen...\nRequesting the screen...Done\nTI-92 answered\n";
  EXPECT_EQ(Err(), threeRequests);

  // The demo answers with the picture it would send next, which only
  // changes after one of its own pictures: equal screens are one frame.
  const auto gif = ReadGif(folder_ / "r.gif");
  ASSERT_TRUE(gif);
  const std::vector<Picture> screens = gif->Screens();
  ASSERT_GE(screens.size(), 1u);
  ASSERT_LE(screens.size(), 3u);
  ASSERT_EQ(screens[0].Width(), kPictureWidth);
  ASSERT_EQ(screens[0].Height(), kPictureHeight);
  EXPECT_EQ(DemoScreenShown(screens[0]), 0);
  for (const Picture& screen : screens) EXPECT_GE(DemoScreenShown(screen), 0);
}

// The user ends an endless recording with Ctrl+C once a picture is in: the
// file is closed as a GIF that holds it, and the tool ends as it should.
TEST_F(RecordProgram, SigintEndsARecordingWithAWholeFile) {
  ChildProcess recorder(Words({"--demo", "--request-screen", "--record", folder_ / "r.gif"}),
                        folder_ / "out.txt", folder_ / "err.txt");
  // The first picture is in once its request is done. The guard only keeps
  // a broken tool from holding the test.
  const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (Err().find("Requesting the screen...Done\n") == std::string::npos) {
    ASSERT_LT(std::chrono::steady_clock::now(), guard) << Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  recorder.Signal(SIGINT);
  EXPECT_EQ(recorder.Wait(), kCaptureDone) << Err();
  EXPECT_EQ(Out(), (folder_ / "r.gif") + "\n");
  const auto gif = ReadGif(folder_ / "r.gif");
  ASSERT_TRUE(gif) << "not a whole GIF";
  ASSERT_GE(gif->frames.size(), 1u);
  EXPECT_EQ(DemoScreenShown(gif->frames[0].screen), 0);
}

// A recording that ends before its first frame, by --wait or by Ctrl+C,
// leaves the file that was at its name as it was (no file where there was
// none), and its name is not printed as if it had been written.
TEST_F(RecordProgram, ARecordingWithoutAFrameLeavesTheFileAsItWas) {
  const std::string notes = folder_ / "notes.txt";
  const std::string fresh = folder_ / "fresh.gif";
  const TempFolder cables;
  WriteText(notes, "notes\n");
  for (const std::string& path : {notes, fresh}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Run({"--demo", "--wait", "0.5", "--record", path}), kCaptureWaitedOut) << Err();
    EXPECT_EQ(Out(), "");

    // Stopped while it waits for the first picture, on a cable with no
    // calculator at its other end. The guard only keeps a broken tool from
    // holding the test.
    ChildProcess recorder(Words({"--virtual-cable", cables / "cable", "--record", path}), folder_ / "out.txt",
                          folder_ / "err.txt");
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (Err().find("Waiting to recieve...") == std::string::npos) {
      ASSERT_LT(std::chrono::steady_clock::now(), guard) << Err();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    recorder.Signal(SIGINT);
    EXPECT_EQ(recorder.Wait(), kCaptureWaitedOut) << Err();
    EXPECT_NE(Err().find("stopped before any picture arrived"), std::string::npos) << Err();
    EXPECT_EQ(Out(), "");
  }
  EXPECT_EQ(ReadText(notes), "notes\n");
  EXPECT_FALSE(std::filesystem::exists(fresh));
  EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"err.txt", "notes.txt", "out.txt"}));
}

TEST_F(RecordProgram, ScaleEnlargesASavedPictureByWholePixels) {
  ASSERT_EQ(Run({"--demo", "--request-screen", "--scale", "2", folder_ / "s.bmp"}), kCaptureDone)
      << Err();
  const std::vector<uint8_t> bmp = ReadBytes(folder_ / "s.bmp");
  const int width = 2 * kPictureWidth, height = 2 * kPictureHeight;
  const size_t rowBytes = static_cast<size_t>(width) * 3;  // already a multiple of 4
  ASSERT_EQ(bmp.size(), 54 + rowBytes * height);
  EXPECT_EQ(Int32At(bmp, 18), width);
  const int32_t storedHeight = Int32At(bmp, 22);
  ASSERT_EQ(std::abs(storedHeight), height);
  const size_t pixelsAt = static_cast<size_t>(Int32At(bmp, 10));

  const Picture screen = NearestGreys(SampleScreens()[0].picture, 1);
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    const int row = storedHeight > 0 ? height - 1 - y : y;  // bottom row first when positive
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = bmp.data() + pixelsAt + row * rowBytes + static_cast<size_t>(x) * 3;
      const uint32_t colour = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      if (colour != screen.At(x / 2, y / 2)) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace

}  // namespace lumigrab
