// A screen as the program holds it: width x height pixels, each an 0xRRGGBB
// colour, white where nothing was painted. 240 x 128 unless told otherwise,
// the screen buffer of the TI-92 and the TI-89 and what a grey transfer fills.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lumigrab {

inline constexpr int kPictureWidth = 240;
inline constexpr int kPictureHeight = 128;
inline constexpr uint32_t kWhite = 0xFFFFFF;

class Picture {
 public:
  Picture() : Picture(kPictureWidth, kPictureHeight) {}
  // A size below one pixel is taken as one, so a picture always has pixels.
  Picture(int width, int height, uint32_t colour = kWhite)
      : width_(width < 1 ? 1 : width),
        height_(height < 1 ? 1 : height),
        pixels_(static_cast<size_t>(width_) * height_, colour) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  void Fill(uint32_t colour) { pixels_.assign(pixels_.size(), colour); }
  uint32_t& At(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  uint32_t At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // Row-major from the top-left pixel; each entry 0x00RRGGBB.
  std::span<uint32_t> Pixels() { return pixels_; }
  std::span<const uint32_t> Pixels() const { return pixels_; }
  bool operator==(const Picture&) const = default;

 private:
  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
};

}  // namespace lumigrab
