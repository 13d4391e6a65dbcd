#include "app/Image.h"

#include <algorithm>

#include <QPainter>

namespace {

// Format_RGB32 keeps 0xffRRGGBB.
constexpr QRgb kOpaque = 0xFF000000;

}  // namespace

TImage::TImage(QWidget* parent)
    : QWidget(parent), bitmap_(kPictureWidth, kPictureHeight, QImage::Format_RGB32) {
  bitmap_.fill(kOpaque | kWhite);
}

void TImage::Clear() {
  bitmap_.fill(kOpaque | brushColour_);
  visibleWidth_ = kPictureWidth;
  visibleHeight_ = kPictureHeight;
}

void TImage::SetPixel(int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= visibleWidth_ || y >= visibleHeight_) return;
  reinterpret_cast<QRgb*>(bitmap_.scanLine(y))[x] = kOpaque | colour;
}

void TImage::SetVisibleSize(int width, int height) {
  visibleWidth_ = std::clamp(width, 1, kPictureWidth);
  visibleHeight_ = std::clamp(height, 1, kPictureHeight);
  // The buffer goes on past a small display; what lies there was never on
  // the calculator's screen, so the window shows white instead of it.
  QPainter painter(&bitmap_);
  const QColor white = QColor::fromRgb(kOpaque | kWhite);
  painter.fillRect(visibleWidth_, 0, kPictureWidth - visibleWidth_, kPictureHeight, white);
  painter.fillRect(0, visibleHeight_, visibleWidth_, kPictureHeight - visibleHeight_, white);
  painter.end();
  update();
}

Picture TImage::ToPicture() const {
  Picture picture;
  picture.width = visibleWidth_;
  picture.height = visibleHeight_;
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
