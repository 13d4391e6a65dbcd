// The calculator's screen as the program holds it: 240 x 128 pixels, each an
// 0xRRGGBB colour, white where nothing was painted.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kPictureWidth = 240;
inline constexpr int kPictureHeight = 128;
inline constexpr uint32_t kWhite = 0xFFFFFF;

struct Picture {
  // Row-major from the top-left pixel; each entry 0x00RRGGBB.
  std::array<uint32_t, kPictureWidth * kPictureHeight> pixels;
  // The part the calculator's display shows, from the top-left: what files,
  // copies and drags hold. A TI-89 shows 160 x 100 of its buffer.
  int width = kPictureWidth;
  int height = kPictureHeight;

  Picture() { Fill(kWhite); }
  // Fills the whole buffer; the visible size is left as it is.
  void Fill(uint32_t colour) { pixels.fill(colour); }
  uint32_t& At(int x, int y) { return pixels[y * kPictureWidth + x]; }
  uint32_t At(int x, int y) const { return pixels[y * kPictureWidth + x]; }
  // The visible size as the encoders take it: a size out of range is read
  // as the whole screen's.
  int VisibleWidth() const { return width >= 1 && width <= kPictureWidth ? width : kPictureWidth; }
  int VisibleHeight() const {
    return height >= 1 && height <= kPictureHeight ? height : kPictureHeight;
  }
  bool operator==(const Picture&) const = default;
};
