// A fetched screen of any size and format as a picture: every format's
// pixels, rows padded to whole bytes, and a one-bit screen painted exactly
// as a one-layer transfer is.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "image/LayerRendering.h"
#include "image/ScreenPicture.h"

namespace lumigrab {

namespace {

TEST(ScreenPicture, EachFormatGivesItsOwnColours) {
  // The screen's parts rather than a Screen: GCC 12 at -O3 takes a braced
  // Screen in an array of cases for one whose vector may be uninitialised.
  struct Case {
    const char* name;
    int width, height;
    PixelFormat format;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> pixels;  // row by row
  };
  const std::vector<Case> cases = {
      // 10 wide: each row takes two bytes, the last six bits unused.
      {"mono", 10, 2, PixelFormat::kMono1, {0xA0, 0x40, 0x01, 0xFF},
       {0x000000, kWhite, 0x000000, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, 0x000000,
        kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, kWhite, 0x000000, 0x000000, 0x000000}},
      // 3 wide: two bytes a row, the last nibble unused.
      {"grey", 3, 2, PixelFormat::kGrey4, {0x0F, 0x8F, 0x12, 0x3F},
       {0x000000, 0xFFFFFF, 0x888888, 0x111111, 0x222222, 0x333333}},
      // The top bits of each channel repeat in its new low ones.
      {"colour", 3, 2, PixelFormat::kRgb565, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84, 0xFF, 0xFF, 0x00, 0x00},
       {0xFF0000, 0x00FF00, 0x0000FF, 0x848284, 0xFFFFFF, 0x000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture picture = ScreenPicture(Screen{c.width, c.height, c.format, c.bytes});
    ASSERT_EQ(picture.Width(), c.width);
    ASSERT_EQ(picture.Height(), c.height);
    EXPECT_EQ(std::vector<uint32_t>(picture.Pixels().begin(), picture.Pixels().end()), c.pixels);
  }
}

TEST(ScreenPicture, MissingBytesReadAsWhite) {
  const Picture picture = ScreenPicture({16, 2, PixelFormat::kMono1, {0xFF, 0xFF, 0xFF}});
  EXPECT_EQ(picture.At(7, 1), 0x000000u);
  EXPECT_EQ(picture.At(8, 1), kWhite);
  const Picture colour = ScreenPicture({2, 1, PixelFormat::kRgb565, {0x00, 0x00, 0x00}});
  EXPECT_EQ(colour.At(0, 0), 0x000000u);
  EXPECT_EQ(colour.At(1, 0), kWhite);
}

TEST(ScreenPicture, AOneBitBufferIsPaintedAsAOneLayerTransfer) {
  Screen screen{kPictureWidth, kPictureHeight, PixelFormat::kMono1, std::vector<uint8_t>(kLayerBytes)};
  auto layers = std::make_unique<LayerBuffer>();
  for (int i = 0; i < kLayerBytes; ++i) (*layers)[i] = screen.bytes[i] = static_cast<uint8_t>(i * 37 + i / 30);
  Picture painted;
  RenderLayers([&](int x, int y, uint32_t colour) { painted.At(x, y) = colour; }, 1, *layers);
  EXPECT_EQ(ScreenPicture(screen), painted);
}

}  // namespace

}  // namespace lumigrab
