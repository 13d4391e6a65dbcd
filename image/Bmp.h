// Saved pictures: a 24-bit uncompressed BMP, bottom row first, 92214 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "image/Picture.h"

inline constexpr size_t kBmpFileSize = 92214;

std::vector<uint8_t> EncodeBmp(const Picture& picture);

// Reads back exactly the layout EncodeBmp writes (240 x 128, 24 bits, either
// row order); anything else gives nothing.
std::optional<Picture> DecodeBmp(const std::vector<uint8_t>& bytes);
