// Turns received layers into grey pixels: one bit per pixel per layer, up to
// eight greys for three layers.
#pragma once

#include <array>
#include <cstdint>

#include "image/Picture.h"

namespace lumigrab {

inline constexpr int kLayerBytes = kPictureWidth * kPictureHeight / 8;  // 3840
inline constexpr int kMaxLayers = 3;

// The received bytes of one transfer, each as a full integer 0..255; layer k
// (from 0) occupies entries k * kLayerBytes up to (k + 1) * kLayerBytes - 1.
using LayerBuffer = std::array<int, kMaxLayers * kLayerBytes>;

// How many layers a transfer carries: 1, 2 or 3.
using LayerCount = int;

// A pixel whose greys-table entry is this keeps the white of the cleared picture.
inline constexpr uint32_t kNotPainted = 0xFFFFFFFF;

// Greys by layer count and by the pixel's bits: A (first layer) is bit 0 of
// the index, B (second) bit 1, C (third) bit 2. The weights are 4 for A, 1
// for B and 2 for C, except that all three set is pure black.
inline constexpr std::array<std::array<uint32_t, 8>, kMaxLayers + 1> kGreys = {{
    {},
    {kNotPainted, 0x000000},
    {kNotPainted, 0x555555, 0xAAAAAA, 0x000000},
    {kNotPainted, 0x6F6F6F, 0xDBDBDB, 0x4B4B4B, 0xB7B7B7, 0x272727, 0x939393, 0x000000},
}};

// Paints the picture by calling setPixel(x, y, colour) for every pixel that has
// a bit set, in reading order. layerCount must be 1, 2 or 3.
template <class SetPixel>
void RenderLayers(SetPixel&& setPixel, LayerCount layerCount, const LayerBuffer& layers) {
  const auto& greys = kGreys[layerCount];
  int p = 0;
  for (int i = 0; i < kLayerBytes; ++i) {
    const int a = layers[i];
    const int b = layerCount >= 2 ? layers[kLayerBytes + i] : 0;
    const int c = layerCount >= 3 ? layers[2 * kLayerBytes + i] : 0;
    for (int mask = 0x80; mask != 0; mask >>= 1, ++p) {
      const int index = ((a & mask) ? 1 : 0) | ((b & mask) ? 2 : 0) | ((c & mask) ? 4 : 0);
      const uint32_t colour = greys[index];
      if (colour != kNotPainted) setPixel(p % kPictureWidth, p / kPictureWidth, colour);
    }
  }
}

}  // namespace lumigrab
