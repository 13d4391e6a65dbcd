#include "app/Image.h"

#include <QPainter>

namespace {

// Format_RGB32 keeps 0xffRRGGBB.
constexpr QRgb kOpaque = 0xFF000000;

}  // namespace

TImage::TImage(QWidget* parent)
    : QWidget(parent), bitmap_(kPictureWidth, kPictureHeight, QImage::Format_RGB32) {
  bitmap_.fill(kOpaque | kWhite);
}

void TImage::Clear() { bitmap_.fill(kOpaque | brushColour_); }

void TImage::SetPixel(int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= kPictureWidth || y >= kPictureHeight) return;
  reinterpret_cast<QRgb*>(bitmap_.scanLine(y))[x] = kOpaque | colour;
}

Picture TImage::ToPicture() const {
  Picture picture;
  for (int y = 0; y < kPictureHeight; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(bitmap_.constScanLine(y));
    for (int x = 0; x < kPictureWidth; ++x) picture.At(x, y) = row[x] & 0xFFFFFF;
  }
  return picture;
}

void TImage::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, bitmap_);
}
