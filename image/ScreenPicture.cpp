#include "image/ScreenPicture.h"

#include "image/LayerRendering.h"

namespace lumigrab {

namespace {

// A channel of `bits` bits widened to 8 with its top bits repeated below.
uint32_t Widen(uint32_t value, int bits) {
  return (value << (8 - bits)) | (value >> (2 * bits - 8));
}

uint32_t Rgb565(uint8_t low, uint8_t high) {
  const uint32_t v = low | (uint32_t{high} << 8);
  return Widen(v >> 11, 5) << 16 | Widen((v >> 5) & 0x3F, 6) << 8 | Widen(v & 0x1F, 5);
}

}  // namespace

Picture ScreenPicture(const Screen& screen) {
  Picture picture(screen.width, screen.height);
  const size_t rowBytes = screen.RowBytes();
  const auto& bytes = screen.bytes;
  for (int y = 0; y < picture.Height(); ++y) {
    const size_t row = static_cast<size_t>(y) * rowBytes;
    for (int x = 0; x < picture.Width(); ++x) {
      const auto ux = static_cast<size_t>(x);
      switch (screen.format) {
        case PixelFormat::kMono1:
          if (row + ux / 8 < bytes.size() && (bytes[row + ux / 8] & (0x80 >> (x % 8))))
            picture.At(x, y) = kGreys[1][1];
          break;
        case PixelFormat::kGrey4:
          if (row + ux / 2 < bytes.size()) {
            const uint32_t level = x % 2 == 0 ? bytes[row + ux / 2] >> 4 : bytes[row + ux / 2] & 0x0F;
            picture.At(x, y) = level * 0x111111;
          }
          break;
        case PixelFormat::kRgb565:
          if (row + 2 * ux + 1 < bytes.size())
            picture.At(x, y) = Rgb565(bytes[row + 2 * ux], bytes[row + 2 * ux + 1]);
          break;
      }
    }
  }
  return picture;
}

}  // namespace lumigrab
