// Saved pictures: a 24-bit uncompressed BMP, bottom row first, 92214 bytes at
// the screen's own size.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "image/Picture.h"

inline constexpr size_t kBmpFileSize = 92214;

// The size of the BMP of the picture enlarged scale times (1 to 8).
size_t BmpFileSize(int scale);

// The picture as a BMP, each pixel a scale x scale block (1 to 8; see
// Enlargement.h). Scale 1 is the screen's own 240 x 128.
std::vector<uint8_t> EncodeBmp(const Picture& picture, int scale = 1);

// Reads back exactly the layout EncodeBmp writes (240 x 128, 24 bits, either
// row order); anything else gives nothing.
std::optional<Picture> DecodeBmp(const std::vector<uint8_t>& bytes);
