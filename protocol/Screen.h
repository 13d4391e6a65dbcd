// A calculator's screen as a link fetches it: its size, how its pixels are
// packed, and the bytes. Every calculator has its own size and kind (a TI-92's
// 240 x 128 at one bit a pixel, a TI-84 Plus CE's 320 x 240 in colour); the
// picture takes each as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumigrab {

enum class PixelFormat {
  kMono1,   // one bit a pixel, a set bit black; the leftmost pixel in a byte's top bit
  kGrey4,   // four bits a pixel, 0 black to 15 white; the leftmost pixel in a byte's high nibble
  kRgb565,  // sixteen bits a pixel, little-endian: red in the top 5 bits, green 6, blue 5
};

struct Screen {
  int width = 0;
  int height = 0;
  PixelFormat format = PixelFormat::kMono1;
  // Rows from the top, each padded to a whole byte.
  std::vector<uint8_t> bytes;

  // The bytes one row of width pixels takes in format.
  static constexpr size_t RowBytes(int width, PixelFormat format) {
    const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
    switch (format) {
      case PixelFormat::kMono1:
        return (w + 7) / 8;
      case PixelFormat::kGrey4:
        return (w + 1) / 2;
      case PixelFormat::kRgb565:
        return w * 2;
    }
    return 0;
  }
  size_t RowBytes() const { return RowBytes(width, format); }
  // Whether the bytes hold exactly width x height pixels.
  bool Whole() const {
    return width > 0 && height > 0 && bytes.size() == RowBytes() * static_cast<size_t>(height);
  }
  bool operator==(const Screen&) const = default;
};

}  // namespace lumigrab
