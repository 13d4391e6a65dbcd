// A recording that runs out of descriptors over an existing file: it either
// keeps the old file as it was and says so, or holds every frame.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/GifRecorder.h"
#include "tests/support/GifReadBack.h"
#include "tests/support/LimitedChild.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"

namespace lumigrab {

namespace {

constexpr int kRecorded = 0;
constexpr int kRefused = 1;

Picture Shade(int n) {
  Picture picture;
  // The stripes move by one pixel with n, so Shade(0) and Shade(1) differ and the second cannot
  // pass for an unchanged picture.
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) picture.At(x, y) = (x + y + n) % 3 == 0 ? 0x000000u : kWhite;
  return picture;
}

// Two frames into path; whether every step succeeded.
int RecordTwoFrames(const std::string& path) {
  std::string error;
  const auto recorder = GifRecorder::Create(path, 1, error);
  if (!recorder) return kRefused;
  const auto start = GifRecorder::Clock::now();
  const bool recorded = recorder->AddPicture(Shade(0), start).empty() &&
                        recorder->AddPicture(Shade(1), start + std::chrono::milliseconds(100)).empty();
  // Finish runs even when a picture was refused, so the old file must survive that call as well.
  const bool finished = recorder->Finish(start + std::chrono::milliseconds(200)).empty();
  return recorded && finished ? kRecorded : kRefused;
}

TEST(GifRecorderDescriptors, AFailedRecordingLeavesTheOldFileAndASuccessfulOneHoldsEveryFrame) {
  const std::vector<uint8_t> old = {'o', 'l', 'd'};
  bool refusedOnce = false;
  bool recordedOnce = false;
  // One more descriptor each round, up to the first recording that succeeds; each round has a
  // fresh folder and old file.
  for (int room = 0; room <= 6 && !recordedOnce; ++room) {
    SCOPED_TRACE("room for " + std::to_string(room) + " descriptors");
    TempFolder folder;
    const std::string path = folder / "x.gif";
    WriteBytes(path, old);
    // Descriptors 0 to 2 are the standard streams, so a limit of 3 + room leaves exactly room free
    // ones.
    const int outcome = RunUnderLimit({RLIMIT_NOFILE, static_cast<rlim_t>(3 + room)}, [&] {
      // Descriptors inherited from the test program would use up the room and make the count
      // meaningless.
      for (int fd = 3; fd < 1024; ++fd) ::close(fd);
      return RecordTwoFrames(path);
    });
    ASSERT_TRUE(outcome == kRecorded || outcome == kRefused) << outcome;
    if (outcome == kRefused) {
      EXPECT_EQ(ReadBytes(path), old);
      refusedOnce = true;
    } else {
      const auto gif = ReadGif(path);
      ASSERT_TRUE(gif) << "not a whole GIF";
      EXPECT_EQ(gif->Screens(), (std::vector<Picture>{Shade(0), Shade(1)}));
      recordedOnce = true;
    }
    // Holds after both outcomes: a temporary file must not stay behind, even when the recording
    // failed.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"x.gif"});
  }
  // Both outcomes must have been seen; otherwise the range of room missed the point where
  // recording starts to work, and one half went untested.
  EXPECT_TRUE(refusedOnce);
  EXPECT_TRUE(recordedOnce);
}

}  // namespace

}  // namespace lumigrab
