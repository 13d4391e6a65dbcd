// Saved pictures: a 24-bit uncompressed BMP, bottom row first, of the
// picture's visible part; 92214 bytes for a whole 240 x 128 screen.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "image/Picture.h"

inline constexpr size_t kBmpFileSize = 92214;

// The size of the BMP of a whole 240 x 128 picture enlarged scale times (1 to 8).
size_t BmpFileSize(int scale);
// The same for a picture whose visible part is width x height.
size_t BmpFileSize(int width, int height, int scale);

// The picture's visible part (its width x height from the top left) as a
// BMP, each pixel a scale x scale block (1 to 8; see Enlargement.h).
std::vector<uint8_t> EncodeBmp(const Picture& picture, int scale = 1);

// Reads back exactly the layout EncodeBmp writes (up to 240 x 128, 24 bits,
// either row order, the pixels filling the file to its end) into a picture
// of that visible size, white beyond it; anything else gives nothing.
std::optional<Picture> DecodeBmp(const std::vector<uint8_t>& bytes);
