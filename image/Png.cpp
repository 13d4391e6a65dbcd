#include "image/Png.h"

#include <png.h>

std::vector<uint8_t> EncodePng(const Picture& picture) {
  std::vector<uint8_t> rgb;
  rgb.reserve(picture.pixels.size() * 3);
  for (const uint32_t colour : picture.pixels) {
    rgb.push_back((colour >> 16) & 0xFF);
    rgb.push_back((colour >> 8) & 0xFF);
    rgb.push_back(colour & 0xFF);
  }

  // libpng's simplified writer reports failures through its return value
  // rather than through longjmp, which would skip our destructors.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kPictureWidth;
  image.height = kPictureHeight;
  image.format = PNG_FORMAT_RGB;
  const png_int_32 rowStride = kPictureWidth * 3;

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
