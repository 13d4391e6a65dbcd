#include "image/Bmp.h"

#include "image/Enlargement.h"

namespace lumigrab {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;
// Rows are padded to a multiple of four bytes.
constexpr size_t RowSize(int width) { return (static_cast<size_t>(width) * 3 + 3) / 4 * 4; }

void Put16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
  out[at] = value & 0xFF;
  out[at + 1] = value >> 8;
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = (value >> (8 * i)) & 0xFF;
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const Picture& picture, int scale) {
  scale = ClampScale(scale);
  const int width = picture.Width() * scale;
  const int height = picture.Height() * scale;
  const size_t rowSize = RowSize(width);
  const size_t fileSize = kPixelOffset + rowSize * height;
  std::vector<uint8_t> out(fileSize, 0);  // reserved and resolution fields stay 0
  out[0] = 'B';
  out[1] = 'M';
  Put32(out, 2, fileSize);
  Put32(out, 10, kPixelOffset);
  Put32(out, 14, kInfoHeaderSize);
  Put32(out, 18, width);
  Put32(out, 22, height);  // positive: rows stored from the bottom up
  Put16(out, 26, 1);       // planes
  Put16(out, 28, 24);      // bits per pixel
  Put32(out, 30, 0);       // no compression
  Put32(out, 34, rowSize * height);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = &out[kPixelOffset + (height - 1 - y) * rowSize];
    for (int x = 0; x < width; ++x) {
      const uint32_t colour = picture.At(x / scale, y / scale);
      row[3 * x] = colour & 0xFF;             // blue
      row[3 * x + 1] = (colour >> 8) & 0xFF;  // green
      row[3 * x + 2] = (colour >> 16) & 0xFF; // red
    }
  }
  return out;
}

}  // namespace lumigrab
