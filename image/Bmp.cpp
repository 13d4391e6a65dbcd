#include "image/Bmp.h"

#include "image/Enlargement.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;
// Rows are padded to a multiple of four bytes.
constexpr size_t RowSize(int width) { return (static_cast<size_t>(width) * 3 + 3) / 4 * 4; }
constexpr size_t kRowSize = RowSize(kPictureWidth);

void Put16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
  out[at] = value & 0xFF;
  out[at + 1] = value >> 8;
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = (value >> (8 * i)) & 0xFF;
}

uint32_t Get32(const std::vector<uint8_t>& in, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | in[at + i];
  return value;
}

}  // namespace

size_t BmpFileSize(int scale) { return BmpFileSize(kPictureWidth, kPictureHeight, scale); }

size_t BmpFileSize(int width, int height, int scale) {
  scale = ClampScale(scale);
  return kPixelOffset + RowSize(width * scale) * height * scale;
}

std::vector<uint8_t> EncodeBmp(const Picture& picture, int scale) {
  static_assert(kPixelOffset + kRowSize * kPictureHeight == kBmpFileSize);
  scale = ClampScale(scale);
  const int width = picture.VisibleWidth() * scale;
  const int height = picture.VisibleHeight() * scale;
  const size_t rowSize = RowSize(width);
  const size_t fileSize = BmpFileSize(picture.VisibleWidth(), picture.VisibleHeight(), scale);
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

std::optional<Picture> DecodeBmp(const std::vector<uint8_t>& in) {
  if (in.size() < kPixelOffset || in[0] != 'B' || in[1] != 'M') return std::nullopt;
  const uint32_t offset = Get32(in, 10);
  const uint32_t width = Get32(in, 18);
  const auto storedHeight = static_cast<int32_t>(Get32(in, 22));
  const int height = storedHeight < 0 ? -storedHeight : storedHeight;
  if (Get32(in, 14) != kInfoHeaderSize || width < 1 || width > kPictureWidth || height < 1 ||
      height > kPictureHeight || in[28] != 24 || in[29] != 0 || Get32(in, 30) != 0 ||
      offset > in.size() || in.size() - offset != RowSize(width) * height)
    return std::nullopt;
  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = height;
  for (int y = 0; y < height; ++y) {
    const int stored = storedHeight > 0 ? height - 1 - y : y;
    const uint8_t* row = &in[offset + stored * RowSize(width)];
    for (int x = 0; x < picture.width; ++x)
      picture.At(x, y) = row[3 * x] | (row[3 * x + 1] << 8) | (row[3 * x + 2] << 16);
  }
  return picture;
}
