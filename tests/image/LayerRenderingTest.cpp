/*
 * Checks how RenderLayers turns bit layers into grey pixels, handed to a callback one at a time.
 * Each test starts from a zeroed buffer, sets some bits and passes it through Render, which
 * collects the painted pixels in a picture and counts the calls. The picture shows which colour
 * landed where; the count tells a pixel left alone from one painted white, which the picture
 * cannot.
 */
#include <gtest/gtest.h>

#include <memory>

#include "image/LayerRendering.h"

namespace lumigrab {

namespace {

// Renders into a fresh white picture and counts the calls.
struct Rendered {
  Picture picture;
  int calls = 0;
};

Rendered Render(int layerCount, const LayerBuffer& layers) {
  Rendered out;
  RenderLayers(
      [&out](int x, int y, uint32_t colour) {
        EXPECT_TRUE(x >= 0 && x < kPictureWidth && y >= 0 && y < kPictureHeight);
        out.picture.At(x, y) = colour;
        ++out.calls;
      },
      layerCount, layers);
  return out;
}

std::unique_ptr<LayerBuffer> Zeroed() { return std::make_unique<LayerBuffer>(LayerBuffer{}); }

TEST(LayerRendering, GreyForEveryCombinationOfBits) {
  struct Case {
    int layers;
    int a, b, c;
    uint32_t colour;  // kWhite: not painted
  };
  // With three layers a set bit darkens white by 0x90, 0x24 and 0x48 for a, b and c: a with b
  // gives 0xFF - 0x90 - 0x24 = 0x4B. All three together are plain black, not the 0x03 the sum
  // would leave.
  const Case cases[] = {
      {1, 1, 0, 0, 0x000000}, {1, 0, 0, 0, kWhite},
      {2, 1, 1, 0, 0x000000}, {2, 1, 0, 0, 0x555555}, {2, 0, 1, 0, 0xAAAAAA}, {2, 0, 0, 0, kWhite},
      {3, 1, 1, 1, 0x000000}, {3, 1, 1, 0, 0x4B4B4B}, {3, 1, 0, 1, 0x272727}, {3, 0, 1, 1, 0x939393},
      {3, 1, 0, 0, 0x6F6F6F}, {3, 0, 1, 0, 0xDBDBDB}, {3, 0, 0, 1, 0xB7B7B7}, {3, 0, 0, 0, kWhite},
  };
  for (const Case& c : cases) {
    auto layers = Zeroed();
    // Pixel (9, 0): byte 1, mask 0x40, in each layer whose bit is set.
    (*layers)[1] = c.a ? 0x40 : 0;
    (*layers)[kLayerBytes + 1] = c.b ? 0x40 : 0;
    (*layers)[2 * kLayerBytes + 1] = c.c ? 0x40 : 0;
    const Rendered out = Render(c.layers, *layers);
    EXPECT_EQ(out.picture.At(9, 0), c.colour) << c.layers << " layers, bits " << c.a << c.b << c.c;
    EXPECT_EQ(out.calls, c.colour == kWhite ? 0 : 1);
  }
}

TEST(LayerRendering, ReadsOnlyTheLayersItIsGiven) {
  auto layers = Zeroed();
  (*layers)[kLayerBytes] = 0xFF;      // second layer
  (*layers)[2 * kLayerBytes] = 0xFF;  // third layer
  EXPECT_EQ(Render(1, *layers).calls, 0);
  // The third layer's bits lie on the same eight pixels, so reading it too would give another grey
  // than 0xAAAAAA.
  const Rendered two = Render(2, *layers);
  EXPECT_EQ(two.calls, 8);
  EXPECT_EQ(two.picture.At(0, 0), 0xAAAAAAu);
}

TEST(LayerRendering, BitsMapToPixelsInReadingOrder) {
  auto layers = Zeroed();
  (*layers)[0] = 0x80;               // (0, 0)
  (*layers)[29] = 0x01;              // (239, 0)
  (*layers)[30] = 0x80;              // first byte of the second row: (0, 1)
  (*layers)[kLayerBytes - 1] = 0x01; // (239, 127)
  const Rendered out = Render(1, *layers);
  EXPECT_EQ(out.calls, 4);
  Picture expected;
  for (auto [x, y] : {std::pair{0, 0}, {239, 0}, {0, 1}, {239, 127}}) expected.At(x, y) = 0;
  EXPECT_EQ(out.picture, expected);
}

TEST(LayerRendering, FullAndEmptyLayers) {
  auto layers = Zeroed();
  EXPECT_EQ(Render(3, *layers).calls, 0);

  layers->fill(0xFF);
  // 240 * 128 = 30720 calls and an all-black picture together mean that each pixel is painted
  // exactly once.
  const Rendered out = Render(1, *layers);
  EXPECT_EQ(out.calls, kPictureWidth * kPictureHeight);
  Picture black;
  black.Fill(0x000000);
  EXPECT_EQ(out.picture, black);
}

}  // namespace

}  // namespace lumigrab
