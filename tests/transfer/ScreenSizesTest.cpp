// Screens of other calculators than the 68k family's 240 x 128: a 96 x 64 and
// a 128 x 64 one-bit screen, the Nspire's 320 x 240 in sixteen greys and a
// 320 x 240 colour screen, each from a screen source through the picture and
// the view into BMP, PNG and a GIF recording, read back pixel for pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "image/Bmp.h"
#include "image/GifRecorder.h"
#include "image/Png.h"
#include "tests/support/FixedScreenLink.h"
#include "tests/support/BmpReadBack.h"
#include "tests/support/Fakes.h"
#include "tests/support/GifReadBack.h"
#include "tests/support/PngReadBack.h"
#include "tests/support/TempFolder.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

// A screen and the picture it must give, made side by side pixel by pixel:
// colour(x, y) is both the pixel's value in the format and its 0xRRGGBB.
struct Sample {
  const char* name;
  Screen screen;
  Picture picture;
};

Sample Mono(const char* name, int width, int height) {
  Sample s{name, {width, height, PixelFormat::kMono1, {}}, Picture(width, height)};
  s.screen.bytes.resize(s.screen.RowBytes() * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((x * x + 3 * y) % 7 < 3) {
        s.screen.bytes[y * s.screen.RowBytes() + x / 8] |= 0x80 >> (x % 8);
        s.picture.At(x, y) = 0x000000;
      }
  return s;
}

Sample Grey(int width, int height) {
  Sample s{"grey", {width, height, PixelFormat::kGrey4, {}}, Picture(width, height)};
  s.screen.bytes.resize(s.screen.RowBytes() * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int level = (x / 20 + y / 15) % 16;
      s.screen.bytes[y * s.screen.RowBytes() + x / 2] |= x % 2 == 0 ? level << 4 : level;
      s.picture.At(x, y) = 0x111111u * level;
    }
  return s;
}

// levels(x, y) gives the 5-6-5 bit channels of each pixel.
template <class Levels>
Sample Colour(const char* name, int width, int height, Levels levels) {
  Sample s{name, {width, height, PixelFormat::kRgb565, {}}, Picture(width, height)};
  s.screen.bytes.resize(s.screen.RowBytes() * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const auto [r, g, b] = levels(x, y);
      const unsigned value = r << 11 | g << 5 | b;
      s.screen.bytes[y * s.screen.RowBytes() + 2 * x] = value & 0xFF;
      s.screen.bytes[y * s.screen.RowBytes() + 2 * x + 1] = value >> 8;
      // Each channel's top bits repeated below it: 5 bits 10000 are 10000100.
      s.picture.At(x, y) = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    }
  return s;
}

struct Channels {
  unsigned r, g, b;
};

// A graph in a few colours: a GIF palette holds them exactly.
Channels FewColours(int x, int y) {
  const unsigned band = (x / 40 + y / 30) % 6;
  return {band * 6, 63 - band * 10, (band * 5) % 32};
}

// Every pixel its own colour or nearly: more than a GIF palette holds.
Channels Gradient(int x, int y) { return {x * 31u / 319, y * 63u / 239, (x + y) * 31u / 558}; }

// The largest difference of any channel.
int Distance(uint32_t a, uint32_t b) {
  int largest = 0;
  for (const int shift : {0, 8, 16})
    largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
  return largest;
}

class ScreenSizes : public ::testing::Test {
 protected:
  // The picture of the source's screen recorded as a one-frame GIF.
  std::optional<GifReadBack> Recorded(const Picture& picture) {
    const std::string path = folder_ / "screen.gif";
    std::string error;
    auto recorder = GifRecorder::Create(path, 1, error);
    if (!recorder) return std::nullopt;
    const auto t0 = GifRecorder::Clock::now();
    if (!recorder->AddPicture(picture, t0).empty() || !recorder->Finish(t0 + std::chrono::seconds(1)).empty())
      return std::nullopt;
    return ReadGif(path);
  }

  TempFolder folder_;
};

TEST_F(ScreenSizes, EachScreenIsShownAndSavedAtItsOwnSizeWithItsOwnPixels) {
  const Sample samples[] = {Mono("96 x 64", 96, 64), Mono("128 x 64", 128, 64), Grey(320, 240),
                            Colour("colour", 320, 240, FewColours)};
  for (const Sample& s : samples) {
    SCOPED_TRACE(s.name);
    FixedScreenLink source(s.screen);
    Picture picture;
    std::string error;
    ASSERT_TRUE(RequestScreen(source.session, source, CalculatorModel::kAuto, picture, error)) << error;
    EXPECT_EQ(picture, s.picture);

    RecordingView view;
    EXPECT_EQ(ShowRequestedScreen(view, source.session, source, CalculatorModel::kAuto), "");
    EXPECT_EQ(view.picture, s.picture);
    EXPECT_EQ(view.events[3], "show " + std::to_string(s.screen.width) + "x" + std::to_string(s.screen.height));

    EXPECT_EQ(DecodeBmp(EncodeBmp(picture)), s.picture);
    EXPECT_EQ(DecodeBmp(EncodeBmp(picture, 2)), Enlarged(s.picture, 2));
    EXPECT_EQ(DecodePng(EncodePng(picture)), s.picture);
    const auto gif = Recorded(picture);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->frames.size(), 1u);
    EXPECT_EQ(gif->frames[0].screen, s.picture);
  }
}

TEST_F(ScreenSizes, AColourScreenOfMoreThanAPalettesColoursIsRecordedWithTheClosest) {
  const Sample s = Colour("gradient", 320, 240, Gradient);
  FixedScreenLink source(s.screen);
  Picture picture;
  std::string error;
  ASSERT_TRUE(RequestScreen(source.session, source, CalculatorModel::kAuto, picture, error)) << error;
  ASSERT_EQ(picture, s.picture);
  EXPECT_EQ(DecodePng(EncodePng(picture)), s.picture);  // the files keep every colour
  const auto gif = Recorded(picture);
  ASSERT_TRUE(gif);
  ASSERT_EQ(gif->frames.size(), 1u);
  const Picture& shown = gif->frames[0].screen;
  ASSERT_EQ(shown.Width(), 320);
  ASSERT_EQ(shown.Height(), 240);
  long total = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const int distance = Distance(shown.At(x, y), s.picture.At(x, y));
      ASSERT_LE(distance, 32) << x << "," << y;
      total += distance;
    }
  // 256 colours for a smooth gradient of three channels: a few steps off on average.
  EXPECT_LT(total / (320 * 240), 8);
}

}  // namespace

}  // namespace lumigrab
