// Reads a saved BMP back into a picture, for the tests to compare pixels:
// exactly the layout EncodeBmp writes, nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "image/Picture.h"

namespace lumigrab {

// A whole 240 x 128 screen's BMP: 54 bytes of headers, 128 rows of 720.
inline constexpr size_t kBmpFileSize = 92214;

namespace bmp_read_back {

inline uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | in[at + i];
  return value;
}

// Rows are padded to a multiple of four bytes.
inline size_t RowSize(size_t width) { return (width * 3 + 3) / 4 * 4; }

}  // namespace bmp_read_back

// The picture of a 24-bit uncompressed BMP (either row order, the pixels
// filling the file to its end, up to 4096 pixels a side); anything else
// gives nothing.
inline std::optional<Picture> DecodeBmp(const std::vector<uint8_t>& in) {
  using bmp_read_back::Get32;
  using bmp_read_back::RowSize;
  constexpr size_t kHeaders = 54;
  constexpr uint32_t kLargest = 4096;
  if (in.size() < kHeaders || in[0] != 'B' || in[1] != 'M') return std::nullopt;
  const uint32_t offset = Get32(in, 10);
  const uint32_t width = Get32(in, 18);
  const auto storedHeight = static_cast<int32_t>(Get32(in, 22));
  const uint32_t height = storedHeight < 0 ? 0u - static_cast<uint32_t>(storedHeight)
                                           : static_cast<uint32_t>(storedHeight);
  if (Get32(in, 14) != 40 || width < 1 || width > kLargest || height < 1 || height > kLargest ||
      in[28] != 24 || in[29] != 0 || Get32(in, 30) != 0 || offset > in.size() ||
      in.size() - offset != RowSize(width) * height)
    return std::nullopt;
  Picture picture(static_cast<int>(width), static_cast<int>(height));
  for (int y = 0; y < picture.Height(); ++y) {
    const size_t stored = storedHeight > 0 ? height - 1 - y : y;
    const uint8_t* row = &in[offset + stored * RowSize(width)];
    for (int x = 0; x < picture.Width(); ++x)
      picture.At(x, y) = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
  }
  return picture;
}

}  // namespace lumigrab
