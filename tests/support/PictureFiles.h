// The test screen as the picture files virtual-ti92 reads: a Qt image to save
// as PNG or BMP, and the bytes of a binary PGM.
#pragma once

#include <QImage>
#include <string>

#include "image/Picture.h"

namespace lumigrab {

inline QImage ToQImage(const Picture& picture) {
  QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) image.setPixel(x, y, 0xFF000000 | picture.At(x, y));
  return image;
}

// Each pixel's blue channel as its grey: meant for grey pictures.
inline std::string Pgm(const Picture& picture) {
  std::string text = "P5\n240 128\n255\n";
  for (const uint32_t pixel : picture.Pixels()) text += static_cast<char>(pixel & 0xFF);
  return text;
}

}  // namespace lumigrab
