// A recording encoded on a thread of its own: the caller goes on while a
// picture is encoded, the pictures reach the recorder in order with their
// times, a stop writes every picture that arrived, a failure is told, and
// the file is the very one the recorder writes on the caller's thread.
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/BackgroundRecorder.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

using std::chrono::milliseconds;
using Clock = GifRecorder::Clock;

// A picture told apart by the pixel at its top-left corner.
Picture Numbered(uint32_t number) {
  Picture picture;
  picture.At(0, 0) = number;
  return picture;
}

// What the recorder behind the background one was asked, in order. Each
// AddPicture waits while the gate is shut; one can be made to fail.
class ScriptedRecorder : public GifRecorder {
 public:
  struct Call {
    uint32_t number;  // the picture's, or kFinished for Finish
    Clock::time_point when;
    bool operator==(const Call&) const = default;
  };
  static constexpr uint32_t kFinished = 0xFFFFFFFF;

  struct Script {
    std::mutex mutex;
    std::condition_variable changed;
    bool gateOpen = true;
    int entered = 0;       // AddPicture calls begun
    int failAt = -1;       // the AddPicture call (from 0) that fails
    std::vector<Call> calls;

    void SetGate(bool open) {
      std::lock_guard lock(mutex);
      gateOpen = open;
      changed.notify_all();
    }
    void WaitForEntered(int count) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return entered >= count; });
    }
    std::vector<Call> Calls() {
      std::lock_guard lock(mutex);
      return calls;
    }
  };

  explicit ScriptedRecorder(Script& script) : script_(script) {}

  std::string AddPicture(const Picture& picture, Clock::time_point when) override {
    std::unique_lock lock(script_.mutex);
    const int call = script_.entered++;
    script_.changed.notify_all();
    script_.changed.wait(lock, [&] { return script_.gateOpen; });
    if (call == script_.failAt) return "No space left on device";
    script_.calls.push_back({picture.At(0, 0), when});
    ++frames_;
    return {};
  }
  std::string Finish(Clock::time_point when) override {
    std::lock_guard lock(script_.mutex);
    script_.calls.push_back({kFinished, when});
    return {};
  }
  int Frames() const override { return frames_; }
  bool Quantised() const override { return frames_ >= 2; }

 private:
  Script& script_;
  int frames_ = 0;
};

class BackgroundRecorderTest : public ::testing::Test {
 protected:
  std::unique_ptr<GifRecorder> Start() { return RecordInBackground(std::make_unique<ScriptedRecorder>(script_)); }

  ScriptedRecorder::Script script_;
  const Clock::time_point t0_ = Clock::now();
};

// While the first picture is still being encoded the next ones are taken at
// once; once the encoder is free, every one is written in order, and a stop
// writes all of them before it ends the file.
TEST_F(BackgroundRecorderTest, TheCallerGoesOnWhileAPictureIsEncodedAndNothingIsLost) {
  auto recorder = Start();
  script_.SetGate(false);
  ASSERT_EQ(recorder->AddPicture(Numbered(1), t0_), "");
  script_.WaitForEntered(1);  // the first is being encoded, and held there
  for (uint32_t n = 2; n <= 4; ++n) EXPECT_EQ(recorder->AddPicture(Numbered(n), t0_ + milliseconds(n)), "");
  EXPECT_TRUE(script_.Calls().empty());
  script_.SetGate(true);
  for (uint32_t n = 5; n <= 20; ++n) EXPECT_EQ(recorder->AddPicture(Numbered(n), t0_ + milliseconds(n)), "");
  EXPECT_EQ(recorder->Finish(t0_ + milliseconds(100)), "");

  std::vector<ScriptedRecorder::Call> expected = {{1, t0_}};
  for (uint32_t n = 2; n <= 20; ++n) expected.push_back({n, t0_ + milliseconds(n)});
  expected.push_back({ScriptedRecorder::kFinished, t0_ + milliseconds(100)});
  EXPECT_EQ(script_.Calls(), expected);
  EXPECT_EQ(recorder->Frames(), 20);
  EXPECT_TRUE(recorder->Quantised());
}

// A failure is told by the next call, and nothing after it is written; the
// file is still ended, as the recorder ends it after a failure.
TEST_F(BackgroundRecorderTest, AFailureIsToldByTheNextCall) {
  for (const bool byFinish : {false, true}) {
    SCOPED_TRACE(byFinish ? "told by Finish" : "told by AddPicture");
    ScriptedRecorder::Script script;
    script.failAt = 1;
    auto recorder = RecordInBackground(std::make_unique<ScriptedRecorder>(script));
    ASSERT_EQ(recorder->AddPicture(Numbered(1), t0_), "");
    ASSERT_EQ(recorder->AddPicture(Numbered(2), t0_), "");
    if (!byFinish) {
      script.WaitForEntered(2);
      // The failure is known once the second call is over; AddPicture waits
      // for no time, so it is asked until it says so, as the next picture would.
      std::string told;
      for (uint32_t n = 3; told.empty(); ++n) told = recorder->AddPicture(Numbered(n), t0_);
      EXPECT_EQ(told, "No space left on device");
    }
    EXPECT_EQ(recorder->Finish(t0_), "No space left on device");
    const std::vector<ScriptedRecorder::Call> calls = script.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].number, 1u);
    EXPECT_EQ(calls[1].number, ScriptedRecorder::kFinished);
  }
}

// A recording dropped unfinished still writes every picture it was given,
// and leaves ending the file to the recorder, as it would be left.
TEST_F(BackgroundRecorderTest, DroppedUnfinishedItStillWritesEveryPicture) {
  {
    auto recorder = Start();
    for (uint32_t n = 1; n <= 6; ++n) ASSERT_EQ(recorder->AddPicture(Numbered(n), t0_), "");
  }
  const std::vector<ScriptedRecorder::Call> calls = script_.Calls();
  ASSERT_EQ(calls.size(), 6u);
  for (uint32_t n = 1; n <= 6; ++n) EXPECT_EQ(calls[n - 1].number, n);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Through the real recorder: the same pictures at the same times make the
// same file, byte for byte, as on the caller's own thread.
TEST_F(BackgroundRecorderTest, TheFileIsTheOneTheRecorderWritesItself) {
  TempFolder folder;
  std::vector<Picture> pictures;
  for (int i = 0; i < 12; ++i) {
    Picture picture;
    for (int x = 0; x < 40; ++x) picture.At((i * 17 + x) % kPictureWidth, (i * 5 + x) % kPictureHeight) = 0x555555;
    picture.At(i, 0) = 0xFF0000 + static_cast<uint32_t>(i);  // a colour of its own in each
    pictures.push_back(picture);
  }
  std::string files[2];
  for (int background = 0; background < 2; ++background) {
    const std::string path = folder / ("recording" + std::to_string(background) + ".gif");
    std::string error;
    auto recorder = GifRecorder::Create(path, 2, error);
    ASSERT_NE(recorder, nullptr) << error;
    if (background) recorder = RecordInBackground(std::move(recorder));
    for (size_t i = 0; i < pictures.size(); ++i)
      ASSERT_EQ(recorder->AddPicture(pictures[i], t0_ + milliseconds(70 * i)), "");
    ASSERT_EQ(recorder->Finish(t0_ + milliseconds(70 * pictures.size())), "");
    EXPECT_EQ(recorder->Frames(), 12);
    files[background] = ReadFileBytes(path);
  }
  EXPECT_FALSE(files[0].empty());
  EXPECT_EQ(files[1], files[0]);
}

}  // namespace

}  // namespace lumigrab
