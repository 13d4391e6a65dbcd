#include "tools/virtual_calculator/ScreenImage.h"

#include <QImage>
#include <QImageReader>

namespace lumigrab {

std::optional<Picture> LoadScreenImage(const std::string& path, std::string& error) {
  error.clear();
  QImageReader reader(QString::fromStdString(path));
  QImage image = reader.read();
  if (image.isNull()) {
    error = "cannot read the picture " + path + ": " + reader.errorString().toStdString();
    return std::nullopt;
  }
  const QSize screen(kPictureWidth, kPictureHeight);
  if (image.size() != screen) {
    image = image.scaled(screen, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (image.isNull()) {
      error = "the picture " + path + " is too thin to scale to 240 x 128";
      return std::nullopt;
    }
  }
  image = image.convertToFormat(QImage::Format_ARGB32);

  Picture picture;  // white
  const int left = (kPictureWidth - image.width()) / 2;
  const int top = (kPictureHeight - image.height()) / 2;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      const int alpha = qAlpha(pixel);
      // Over white: what shows through a transparent pixel is the screen's white.
      auto over = [alpha](int channel) { return (channel * alpha + 255 * (255 - alpha) + 127) / 255; };
      picture.At(left + x, top + y) = (static_cast<uint32_t>(over(qRed(pixel))) << 16) |
                                      (static_cast<uint32_t>(over(qGreen(pixel))) << 8) |
                                      static_cast<uint32_t>(over(qBlue(pixel)));
    }
  }
  return picture;
}

}  // namespace lumigrab
