// Saved pictures: a 24-bit uncompressed BMP, bottom row first, of the whole
// picture; 92214 bytes for a 240 x 128 screen.
#pragma once

#include <cstdint>
#include <vector>

#include "image/Picture.h"

namespace lumigrab {

// The picture as a BMP, each pixel a scale x scale block (1 to 8; see
// Enlargement.h).
std::vector<uint8_t> EncodeBmp(const Picture& picture, int scale = 1);

}  // namespace lumigrab
