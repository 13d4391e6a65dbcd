// Saved pictures as PNG: 8-bit RGB, the same pixels as the BMP, for tools and
// programs that prefer a compressed, widely read format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/Picture.h"

namespace lumigrab {

// The picture as a PNG file's bytes (its width x height times scale, 1 to 8,
// each pixel a scale x scale block; 8 bits per channel, RGB, not
// interlaced). Empty only if the encoder itself fails, which it does not for
// a screen's size short of running out of memory.
std::vector<uint8_t> EncodePng(const Picture& picture, int scale = 1);

}  // namespace lumigrab
