// The colours of a frame beyond 256: each pixel the nearest entry of the
// palette, a palette kept for the frames it still fits and found anew for
// one it does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "image/GifColourReducer.h"

namespace lumigrab {

namespace {

// 320 x 240 pixels of many colours around base, each channel within spread.
Picture Colourful(uint32_t base, int spread, int seed) {
  Picture picture(320, 240);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const uint32_t n = static_cast<uint32_t>(y * 320 + x + seed) * 2654435761u;
      uint32_t colour = 0;
      for (const int shift : {0, 8, 16}) {
        const int channel = static_cast<int>((base >> shift) & 0xFF) + static_cast<int>((n >> shift) % spread);
        colour |= static_cast<uint32_t>(std::min(channel, 255)) << shift;
      }
      picture.At(x, y) = colour;
    }
  return picture;
}

uint32_t SquaredDistance(uint32_t a, uint32_t b) {
  uint32_t sum = 0;
  for (const int shift : {0, 8, 16}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    sum += static_cast<uint32_t>(d * d);
  }
  return sum;
}

TEST(GifColourReducer, KeepsAPaletteWhileItFitsAndMapsEachPixelToItsNearestEntry) {
  GifColourReducer reducer;
  const PictureRegion whole{0, 0, 320, 240};
  std::vector<uint32_t> palette;
  std::vector<uint8_t> indexes;
  const struct {
    Picture picture;
    int palettesFound;
  } frames[] = {
      {Colourful(0x204060, 120, 0), 1},
      {Colourful(0x204060, 120, 77), 1},  // the same kind of picture: the palette is kept
      {Colourful(0xC01000, 60, 5), 2},    // quite other colours: a palette of its own
  };
  for (const auto& frame : frames) {
    ASSERT_TRUE(reducer.Reduce(frame.picture, whole, palette, indexes));
    EXPECT_EQ(reducer.PalettesFound(), frame.palettesFound);
    ASSERT_LE(palette.size(), 256u);
    ASSERT_EQ(indexes.size(), 320u * 240u);
    // Each pixel the nearest entry to its colour taken to 5-6-5 bits (the
    // lookup's key): no farther from its colour than the nearest entry is,
    // plus twice what that rounding moves a colour (at most 7, 3 and 7).
    for (size_t i = 0; i < indexes.size(); i += 97) {
      const uint32_t colour = frame.picture.At(static_cast<int>(i % 320), static_cast<int>(i / 320));
      uint32_t best = ~0u;
      for (const uint32_t entry : palette) best = std::min(best, SquaredDistance(colour, entry));
      ASSERT_LT(indexes[i], palette.size());
      EXPECT_LE(std::sqrt(SquaredDistance(colour, palette[indexes[i]])), std::sqrt(best) + 2 * std::sqrt(107.0))
          << i;
    }
  }
}

}  // namespace

}  // namespace lumigrab
