#include "app/Image.h"

#include <algorithm>

#include <QPainter>

namespace lumigrab {

namespace {

// Format_RGB32 keeps 0xffRRGGBB.
constexpr QRgb kOpaque = 0xFF000000;

}  // namespace

TImage::TImage(QWidget* parent)
    : QWidget(parent), bitmap_(kPictureWidth, kPictureHeight, QImage::Format_RGB32) {
  bitmap_.fill(kOpaque | kWhite);
}

void TImage::Clear() {
  if (bitmap_.size() != QSize(kPictureWidth, kPictureHeight))
    bitmap_ = QImage(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
  bitmap_.fill(kOpaque | brushColour_);
}

void TImage::SetPixel(int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= bitmap_.width() || y >= bitmap_.height()) return;
  reinterpret_cast<QRgb*>(bitmap_.scanLine(y))[x] = kOpaque | colour;
}

void TImage::ShowPicture(const Picture& picture) {
  bitmap_ = QImage(picture.Width(), picture.Height(), QImage::Format_RGB32);
  for (int y = 0; y < picture.Height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(bitmap_.scanLine(y));
    for (int x = 0; x < picture.Width(); ++x) row[x] = kOpaque | picture.At(x, y);
  }
  update();
}

QSize TImage::AreaSize() const {
  return {std::max(bitmap_.width(), kPictureWidth), std::max(bitmap_.height(), kPictureHeight)};
}

Picture TImage::ToPicture() const {
  Picture picture(bitmap_.width(), bitmap_.height());
  for (int y = 0; y < bitmap_.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(bitmap_.constScanLine(y));
    for (int x = 0; x < bitmap_.width(); ++x) picture.At(x, y) = row[x] & 0xFFFFFF;
  }
  return picture;
}

void TImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // What lies beyond a small display was never on the calculator's screen.
  painter.fillRect(rect(), QColor::fromRgb(kOpaque | kWhite));
  painter.drawImage(0, 0, bitmap_);
}

}  // namespace lumigrab
