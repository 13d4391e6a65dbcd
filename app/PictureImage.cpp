#include "app/PictureImage.h"

QImage PictureToImage(const Picture& picture) {
  QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
  for (int y = 0; y < kPictureHeight; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kPictureWidth; ++x) row[x] = qRgb(0, 0, 0) | picture.At(x, y);
  }
  return image;
}
