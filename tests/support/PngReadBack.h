// Reads a PNG back into a picture with libpng's own reader, for the tests to
// compare pixels.
#pragma once

#include <png.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "image/Picture.h"

namespace lumigrab {

// The picture the PNG holds; nothing when libpng refuses it.
inline std::optional<Picture> DecodePng(const std::vector<uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return std::nullopt;
  Picture picture(static_cast<int>(image.width), static_cast<int>(image.height));
  const auto pixels = picture.Pixels();
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
  return picture;
}

}  // namespace lumigrab
