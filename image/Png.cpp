#include "image/Png.h"

#include <png.h>

#include "image/Enlargement.h"

namespace lumigrab {

std::vector<uint8_t> EncodePng(const Picture& picture, int scale) {
  scale = ClampScale(scale);
  const int width = picture.Width() * scale;
  const int height = picture.Height() * scale;
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t colour = picture.At(x / scale, y / scale);
      rgb.push_back((colour >> 16) & 0xFF);
      rgb.push_back((colour >> 8) & 0xFF);
      rgb.push_back(colour & 0xFF);
    }
  }

  // libpng's simplified writer reports failures through its return value
  // rather than through longjmp, which would skip our destructors.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGB;
  const png_int_32 rowStride = width * 3;

  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, rgb.data(), rowStride, nullptr)) {
    png_image_free(&image);
    return {};
  }
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), rowStride, nullptr)) {
    png_image_free(&image);
    return {};
  }
  out.resize(size);
  return out;
}

}  // namespace lumigrab
