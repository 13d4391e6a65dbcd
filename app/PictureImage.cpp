/*
 * Builds the enlarged image row by row, where dividing x and y by scale repeats pixels: at scale
 * 3, columns 3 to 5 read picture column 1.
 */
#include "app/PictureImage.h"

namespace lumigrab {

QImage PictureToImage(const Picture& picture, int scale) {
  QImage image(picture.Width() * scale, picture.Height() * scale, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      row[x] = qRgb(0, 0, 0) | picture.At(x / scale, y / scale);
  }
  return image;
}

}  // namespace lumigrab
