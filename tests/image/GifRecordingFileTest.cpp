// What a recording does to the file at its path: nothing until it holds a
// frame, and from then on a valid GIF that ends at a whole frame, whether
// the recorder finishes, runs out of room or is killed in the middle of a
// frame.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "image/GifPalette.h"
#include "image/GifRecorder.h"
#include "tests/support/GifReadBack.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

using std::chrono::milliseconds;

// The n-th picture of a recording: greys of the global palette at random,
// which no encoding makes small, so that writing a frame takes a while and
// fills a file fast.
Picture Noise(int n) {
  std::mt19937 random(static_cast<unsigned>(n) + 1);
  Picture picture;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) picture.At(x, y) = GifPalette()[random() % kGifPaletteSize];
  return picture;
}

// Runs work in a child process and gives its exit status; -1 when a signal ended it.
template <typename Work>
int InChild(Work work) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work());
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The file holds frames 0 .. count - 1 of the Noise pictures at scale, whole,
// and nothing after its trailer.
void ExpectNoiseFrames(const std::string& path, int count, int scale) {
  const auto gif = ReadGif(path);
  ASSERT_TRUE(gif) << "not a whole GIF";
  ASSERT_EQ(gif->frames.size(), static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) EXPECT_EQ(gif->frames[i].screen, Enlarged(Noise(i), scale)) << "frame " << i;
}

class GifRecordingFileTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  const std::string path_ = folder_ / "screen.gif";
  const GifRecorder::Clock::time_point t0_ = GifRecorder::Clock::now();
};

TEST_F(GifRecordingFileTest, NothingAtThePathChangesUntilTheFileHoldsAFrame) {
  struct Case {
    const char* what;
    std::optional<std::string> before;  // the file there before, if any
    bool finished;                      // Finish called, or the recorder dropped
  } const cases[] = {
      {"no file, finished", std::nullopt, true},
      {"no file, dropped", std::nullopt, false},
      {"notes, finished", "notes\n", true},
      {"notes, dropped", "notes\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(path_);
    if (c.before) WriteText(path_, *c.before);
    std::string error;
    auto recorder = GifRecorder::Create(path_, 1, error);
    ASSERT_TRUE(recorder) << error;
    if (c.finished) {
      EXPECT_EQ(recorder->Finish(t0_), "");
      EXPECT_EQ(recorder->Frames(), 0);
    }
    recorder.reset();
    if (c.before) {
      EXPECT_EQ(ReadText(path_), *c.before);
    } else {
      EXPECT_FALSE(std::filesystem::exists(path_));
    }
    EXPECT_EQ(folder_.Names().size(), c.before ? 1u : 0u) << "a file was left beside it";
  }

  // The first picture waits for its delay: the old file stays until then,
  // and is replaced whole once the frame is written.
  WriteText(path_, "notes\n");
  std::string error;
  auto recorder = GifRecorder::Create(path_, 1, error);
  ASSERT_TRUE(recorder) << error;
  ASSERT_EQ(recorder->AddPicture(Noise(0), t0_), "");
  EXPECT_EQ(ReadText(path_), "notes\n");
  ASSERT_EQ(recorder->AddPicture(Noise(1), t0_ + milliseconds(100)), "");
  ExpectNoiseFrames(path_, 1, 1);
  ASSERT_EQ(recorder->Finish(t0_ + milliseconds(200)), "");
  ExpectNoiseFrames(path_, 2, 1);
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"screen.gif"});
}

// A file system that fills up, or a file size limit, stops the recording:
// the file keeps every frame written before, and ends right after the last
// one. The limit (RLIMIT_FSIZE, its signal ignored) fails a write exactly as
// a full disk does, at a size of the test's choosing; 0 is a disk already
// full, where an old file stays as it was.
TEST_F(GifRecordingFileTest, ARecordingOutOfRoomEndsAtTheLastWholeFrame) {
  struct Case {
    rlim_t limit;
    int atLeast;  // frames that certainly fit
  } const cases[] = {{0, 0}, {30000, 1}, {100000, 2}, {300000, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE("limit " + std::to_string(c.limit));
    WriteText(path_, "notes\n");
    // The child's exit status: how many pictures were taken before one failed.
    const int taken = InChild([&] {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{c.limit, c.limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 200;
      std::string error;
      auto recorder = GifRecorder::Create(path_, 1, error);
      if (!recorder) return 201;
      for (int i = 0; i < 100; ++i) {
        const std::string problem = recorder->AddPicture(Noise(i), t0_ + milliseconds(100 * i));
        if (!problem.empty())
          return problem.find("File too large") == std::string::npos ? 202 : i;
      }
      return 203;
    });
    ASSERT_GE(taken, 0);
    ASSERT_LT(taken, 200) << "200: no limit, 201: not started, 202: another failure, 203: never full";
    // The picture that failed was the one before it, waiting for its delay.
    const int written = taken == 0 ? 0 : taken - 1;
    EXPECT_GE(written, c.atLeast);
    if (written == 0) {
      EXPECT_EQ(ReadText(path_), "notes\n");
    } else {
      ExpectNoiseFrames(path_, written, 1);
      EXPECT_EQ(ReadBytes(path_).back(), 0x3B) << "bytes after the trailer";
    }
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"screen.gif"});
  }
}

// A recorder killed at any moment, in the middle of a frame's write too,
// leaves either the old file (before its first frame) or a GIF of whole
// frames, each the picture it was.
TEST_F(GifRecordingFileTest, AKilledRecorderLeavesTheOldFileOrWholeFrames) {
  constexpr int kScale = 4;  // large frames: a kill often lands inside one
  std::mt19937 random(12345);
  int withFrames = 0;
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    WriteText(path_, "notes\n");
    const pid_t child = ::fork();
    if (child == 0) {
      std::string error;
      auto recorder = GifRecorder::Create(path_, kScale, error);
      for (int i = 0; recorder; ++i)
        if (!recorder->AddPicture(Noise(i), t0_ + milliseconds(100 * i)).empty()) break;
      ::_exit(1);
    }
    ASSERT_GT(child, 0);
    // Anywhere from before the first frame to several frames in.
    std::this_thread::sleep_for(milliseconds(std::uniform_int_distribution<int>(0, 1000)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the recorder stopped by itself";

    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"screen.gif"}) << "a file was left beside it";
    if (ReadText(path_) == "notes\n") continue;
    const auto gif = ReadGif(path_);
    ASSERT_TRUE(gif) << "not a whole GIF";
    ASSERT_GE(gif->frames.size(), 1u);
    ++withFrames;
    for (size_t i = 0; i < gif->frames.size(); ++i)
      ASSERT_EQ(gif->frames[i].screen, Enlarged(Noise(static_cast<int>(i)), kScale)) << "frame " << i;
  }
  // Which rounds got a frame in depends on the machine; that a few did is
  // what makes the rounds worth running.
  if (withFrames == 0) GTEST_SKIP() << "no round lasted until a frame was written";
}

}  // namespace

}  // namespace lumigrab
