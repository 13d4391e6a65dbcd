/*
 * Records short sequences of pictures and reads the GIF back to check its frames, delays, palettes
 * and size. The tests pass their own time points, offsets from one start, so 700 seconds of
 * recording take no waiting. A picture is written only when the next differing one or the end of
 * the recording fixes its delay, which is why the file runs one picture behind the recorder. Most
 * checks therefore come after Finish, and those made earlier expect one frame fewer than the
 * pictures added.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "image/GifRecorder.h"
#include "image/LayerRendering.h"
#include "tests/support/GifReadBack.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A white screen with a black block of size x size at (x, y).
Picture Block(int x, int y, int size) {
  Picture picture;
  for (int dy = 0; dy < size; ++dy)
    for (int dx = 0; dx < size; ++dx) picture.At(x + dx, y + dy) = 0x000000;
  return picture;
}

// The screen a frame shows, compared with picture enlarged scale times.
void ExpectScreen(const GifReadBack& gif, size_t frame, const Picture& picture, int scale) {
  // The size comes first: a wrong one ends the helper before the loops look up pixels beyond the
  // source picture.
  ASSERT_EQ(gif.width, kPictureWidth * scale);
  ASSERT_EQ(gif.height, kPictureHeight * scale);
  for (int y = 0; y < gif.height; ++y)
    for (int x = 0; x < gif.width; ++x)
      ASSERT_EQ(gif.At(frame, x, y), picture.At(x / scale, y / scale))
          << "frame " << frame << " at " << x << "," << y;
}

class GifRecorderTest : public ::testing::Test {
 protected:
  std::unique_ptr<GifRecorder> Start(int scale = 1) {
    std::string error;
    auto recorder = GifRecorder::Create(path_, scale, error);
    EXPECT_NE(recorder, nullptr) << error;
    EXPECT_EQ(error, "");
    return recorder;
  }

  // Declared before path_, which is built from it; members are initialised in the order of
  // declaration.
  TempFolder folder_;
  const std::string path_ = folder_ / "screen.gif";
  const GifRecorder::Clock::time_point t0_ = GifRecorder::Clock::now();
};

TEST_F(GifRecorderTest, EachDifferingPictureIsAFrameShownUntilTheNextOne) {
  const Picture a = Block(0, 0, 4), b = Block(100, 50, 8), c = Block(228, 118, 10);
  auto recorder = Start();
  EXPECT_EQ(recorder->AddPicture(a, t0_), "");
  EXPECT_EQ(recorder->AddPicture(b, t0_ + milliseconds(250)), "");
  EXPECT_EQ(recorder->AddPicture(b, t0_ + milliseconds(400)), "");  // unchanged: b lasts longer
  EXPECT_EQ(recorder->AddPicture(c, t0_ + milliseconds(700)), "");
  EXPECT_EQ(recorder->Frames(), 3);
  EXPECT_EQ(recorder->Finish(t0_ + milliseconds(1230)), "");

  const auto gif = ReadGif(path_);
  ASSERT_TRUE(gif);
  EXPECT_TRUE(gif->loopsForever);
  ASSERT_EQ(gif->frames.size(), 3u);
  // In hundredths of a second: a lasts from 0 to 250 ms, b from 250 to 700 since its repeat at 400
  // starts no frame, and c from 700 to 1230.
  const int delays[] = {25, 45, 53};
  const Picture* pictures[] = {&a, &b, &c};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(gif->frames[i].delay, delays[i]) << "frame " << i;
    ExpectScreen(*gif, i, *pictures[i], 1);
  }
}

TEST_F(GifRecorderTest, DelaysAreCountedFromTheStartSoRoundingDoesNotDrift) {
  // Pictures 15 ms apart: each delay alone would round to 2 hundredths and
  // the file would run a third slow; counted from the start they add up.
  auto recorder = Start();
  // The block moves one pixel each time, so no picture is taken for a repeat of the one before and
  // all 20 become frames.
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(recorder->AddPicture(Block(i, 0, 1), t0_ + milliseconds(15 * i)), "");
  ASSERT_EQ(recorder->Finish(t0_ + milliseconds(300)), "");
  const auto gif = ReadGif(path_);
  ASSERT_TRUE(gif);
  int total = 0;
  for (const GifFrame& frame : gif->frames) {
    EXPECT_GE(frame.delay, 1);
    total += frame.delay;
  }
  EXPECT_EQ(gif->frames.size(), 20u);
  // 20 pictures of 15 ms make 300 ms, so 30 hundredths; delays rounded up one by one would add up
  // to 40.
  EXPECT_EQ(total, 30);
}

TEST_F(GifRecorderTest, AFrameShownAtOnceOrLongerThanTheDelayFieldStillKeepsItsTime) {
  // 700 s is more than the 16-bit field's 655.35 s: the picture is continued
  // by a second frame; a picture replaced at once still lasts a hundredth.
  const Picture a = Block(5, 5, 3), b = Block(60, 60, 3);
  auto recorder = Start();
  ASSERT_EQ(recorder->AddPicture(a, t0_), "");
  ASSERT_EQ(recorder->AddPicture(b, t0_ + seconds(700)), "");
  ASSERT_EQ(recorder->AddPicture(a, t0_ + seconds(700) + milliseconds(2)), "");
  ASSERT_EQ(recorder->Finish(t0_ + seconds(700) + milliseconds(2)), "");
  // The recorder counts the pictures it took, not the frames in the file: the long one is written
  // as two, which makes four below.
  EXPECT_EQ(recorder->Frames(), 3);
  const auto gif = ReadGif(path_);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), 4u);
  // 700 s are 70000 hundredths: 65535 in the first frame and the remaining 4465 in the second,
  // which still shows a.
  EXPECT_EQ(gif->frames[0].delay + gif->frames[1].delay, 70000);
  EXPECT_EQ(gif->frames[0].delay, 0xFFFF);
  ExpectScreen(*gif, 1, a, 1);
  ExpectScreen(*gif, 2, b, 1);
  // 2 ms round to no hundredths at all, and the last picture is finished at the very moment it was
  // added; both are raised to 1.
  EXPECT_EQ(gif->frames[2].delay, 1);
  EXPECT_EQ(gif->frames[3].delay, 1);
  ExpectScreen(*gif, 3, a, 1);
}

TEST_F(GifRecorderTest, EveryGreyOfTheLayerTablesIsInTheGlobalPaletteAndOtherColoursInTheFramesOwn) {
  std::vector<uint32_t> greys = {kWhite, 0x000000};
  // kNotPainted is a marker in the tables and not a grey, so the palette need not hold it.
  for (const auto& table : kGreys)
    for (const uint32_t grey : table)
      if (grey != kNotPainted) greys.push_back(grey);
  Picture picture;
  // The greys repeat along the 240 pixels of the top row, so each one is put through the recorder
  // and not just looked up in the palette.
  for (int x = 0; x < kPictureWidth; ++x) picture.At(x, 0) = greys[x % greys.size()];
  auto recorder = Start();
  ASSERT_EQ(recorder->AddPicture(picture, t0_), "");
  // Colours the global palette lacks come with a palette of their own,
  // each exactly as long as they fit in one.
  Picture coloured = picture;
  // Several of these are only a step or so away from a grey or from white, so mapping them to a
  // near palette entry would show as a wrong pixel.
  const uint32_t others[] = {0x565656, 0x010203, 0xDADCDB, 0xFEFEFE, 0xFF0000};
  for (size_t i = 0; i < std::size(others); ++i) coloured.At(static_cast<int>(i), 1) = others[i];
  ASSERT_EQ(recorder->AddPicture(coloured, t0_ + seconds(1)), "");
  ASSERT_EQ(recorder->Finish(t0_ + seconds(2)), "");

  const auto gif = ReadGif(path_);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->palette.size(), 16u);
  for (const uint32_t grey : greys)
    EXPECT_NE(std::find(gif->palette.begin(), gif->palette.end(), grey), gif->palette.end()) << std::hex << grey;
  ASSERT_EQ(gif->frames.size(), 2u);
  ExpectScreen(*gif, 0, picture, 1);
  ExpectScreen(*gif, 1, coloured, 1);
}

// A colour screen of 320 x 240: exact while a frame has at most 256
// colours; beyond, the closest 256, and the recorder says it reduced them.
TEST_F(GifRecorderTest, AColourScreenIsExactUpTo256ColoursAndReducedBeyondAndSaysSo) {
  const auto colourful = [](int colours) {
    Picture picture(320, 240);
    // The multiplier keeps the colours distinct within 24 bits, as 19999 * 0x0301 is 15379231, and
    // 76800 pixels are enough to use every one of them.
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) picture.At(x, y) = static_cast<uint32_t>((y * 320 + x) % colours) * 0x0301;
    return picture;
  };
  for (const int colours : {256, 257, 20000}) {
    SCOPED_TRACE(colours);
    auto recorder = Start();
    const Picture picture = colourful(colours);
    ASSERT_EQ(recorder->AddPicture(picture, t0_), "");
    EXPECT_FALSE(recorder->Quantised());  // the frame is written with the next picture or Finish
    ASSERT_EQ(recorder->Finish(t0_ + seconds(1)), "");
    // 256 colours just fill a palette and 257 are one too many, so these two cases pin the
    // boundary from both sides.
    EXPECT_EQ(recorder->Quantised(), colours > 256);
    const auto gif = ReadGif(path_);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->width, 320);
    ASSERT_EQ(gif->height, 240);
    int differing = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) differing += gif->At(0, x, y) != picture.At(x, y);
    if (colours <= 256)
      EXPECT_EQ(differing, 0);
    else
      EXPECT_GT(differing, 0);
  }
}

TEST_F(GifRecorderTest, AnEnlargedRecordingShowsEachPixelAsASquareBlock) {
  Picture a = Block(0, 0, 2);
  a.At(239, 127) = 0x555555;
  Picture b = a;
  b.At(120, 64) = 0xAAAAAA;  // a later frame holds only what changed
  auto recorder = Start(3);
  ASSERT_EQ(recorder->AddPicture(a, t0_), "");
  ASSERT_EQ(recorder->AddPicture(b, t0_ + milliseconds(100)), "");
  ASSERT_EQ(recorder->Finish(t0_ + milliseconds(200)), "");
  const auto gif = ReadGif(path_);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), 2u);
  ExpectScreen(*gif, 0, a, 3);
  ExpectScreen(*gif, 1, b, 3);
  // Only pixel (120, 64) changed, so at scale 3 the frame is one block 3 wide that starts at 120 *
  // 3 = 360.
  EXPECT_EQ(gif->frames[1].width, 3);
  EXPECT_EQ(gif->frames[1].left, 360);
}

TEST_F(GifRecorderTest, TheFileIsReadableWithTheFramesSoFarWheneverTheRecorderStops) {
  // A copy taken between pictures is what a stopped recorder leaves behind.
  const Picture pictures[] = {Block(0, 0, 5), Block(50, 20, 5), Block(200, 100, 5), Block(0, 0, 5)};
  auto recorder = Start(2);
  EXPECT_FALSE(std::filesystem::exists(path_));
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(recorder->AddPicture(pictures[i], t0_ + milliseconds(100 * i)), "");
    // After picture i the file holds i frames; the fourth picture serves only to push the third
    // one out.
    const size_t written = i;  // the latest picture waits for its delay
    if (written == 0) {
      EXPECT_FALSE(std::filesystem::exists(path_)) << "a file before its first frame";
      continue;
    }
    // Each copy needs a name of its own, because copy_file fails when the target exists.
    std::filesystem::copy_file(path_, folder_ / ("cut-" + std::to_string(i + 1) + ".gif"));
    const auto gif = ReadGif(folder_ / ("cut-" + std::to_string(i + 1) + ".gif"));
    ASSERT_TRUE(gif) << "cut after " << i + 1 << " pictures";
    ASSERT_EQ(gif->frames.size(), written) << "cut after " << i + 1 << " pictures";
    ExpectScreen(*gif, written - 1, pictures[written - 1], 2);
    EXPECT_EQ(gif->frames[written - 1].delay, 10);
  }
}

TEST_F(GifRecorderTest, ALongerFileAtThePathIsReplaced) {
  // 1 MiB of old bytes: if the file were overwritten without being cut, the size would stay large
  // and the last byte would not be the GIF trailer 0x3B.
  WriteBytes(path_, std::vector<uint8_t>(1 << 20, 0xAB));
  auto recorder = Start();
  ASSERT_EQ(recorder->AddPicture(Block(1, 1, 1), t0_), "");
  ASSERT_EQ(recorder->Finish(t0_ + seconds(1)), "");
  const std::vector<uint8_t> bytes = ReadBytes(path_);
  EXPECT_LT(bytes.size(), 10000u);
  EXPECT_EQ(bytes.back(), 0x3B);
  ASSERT_TRUE(ReadGif(path_));
}

TEST_F(GifRecorderTest, AfterFinishNothingMoreIsAddedAndADroppedRecorderKeepsItsLastPicture) {
  auto recorder = Start();
  ASSERT_EQ(recorder->AddPicture(Block(1, 1, 1), t0_), "");
  ASSERT_EQ(recorder->Finish(t0_ + seconds(1)), "");
  // A refusal comes back as a non-empty message, and the finished file must still have its single
  // frame.
  EXPECT_NE(recorder->AddPicture(Block(2, 2, 2), t0_ + seconds(2)), "");
  EXPECT_EQ(ReadGif(path_)->frames.size(), 1u);

  const std::string other = folder_ / "dropped.gif";
  std::string error;
  auto dropped = GifRecorder::Create(other, 1, error);
  ASSERT_TRUE(dropped) << error;
  ASSERT_EQ(dropped->AddPicture(Block(3, 3, 3), t0_), "");
  // Dropped without Finish while its only picture still waits for a delay: destroying the recorder
  // has to write that frame.
  dropped.reset();
  const auto gif = ReadGif(other);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), 1u);
  ExpectScreen(*gif, 0, Block(3, 3, 3), 1);
}

}  // namespace

}  // namespace lumigrab
