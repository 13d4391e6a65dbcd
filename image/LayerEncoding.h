// The calculator's side of rendering: a picture turned into 1, 2 or 3 layers,
// each pixel to the nearest grey the layer count can show.
#pragma once

#include <cstdint>
#include <vector>

#include "image/Picture.h"

namespace lumigrab {

// The pixel's grey level 0..255 (its luma, for colours).
int GreyLevel(uint32_t colour);

// layerCount * 3840 bytes, first layer first: the picture's top-left
// 240 x 128, white where it is smaller.
std::vector<uint8_t> EncodeLayers(const Picture& picture, int layerCount);

// A whole transfer as the calculator sends it: "DS", the layer count, the layers.
std::vector<uint8_t> EncodeTransfer(const Picture& picture, int layerCount);

// The picture rounded to the greys of layerCount, as the PC will paint it;
// the same size as picture.
Picture NearestGreys(const Picture& picture, int layerCount);

}  // namespace lumigrab
