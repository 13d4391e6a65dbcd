#include "app/Image.h"

#include <algorithm>

#include <QPainter>

namespace lumigrab {

namespace {

// Format_RGB32 keeps 0xffRRGGBB.
constexpr QRgb kOpaque = 0xFF000000;
constexpr int kLargestZoom = 4;

}  // namespace

TImage::TImage(QWidget* parent)
    : QWidget(parent), bitmap_(kPictureWidth, kPictureHeight, QImage::Format_RGB32) {
  bitmap_.fill(kOpaque | kWhite);
}

void TImage::Clear() {
  if (bitmap_.size() != QSize(kPictureWidth, kPictureHeight))
    bitmap_ = QImage(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
  bitmap_.fill(kOpaque | brushColour_);
  ShowChanges();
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
  ShowChanges();
}

void TImage::ShowChanges() {
  if (changed) changed();
}

QSize TImage::AreaSize() const {
  return {std::max(bitmap_.width(), kPictureWidth), std::max(bitmap_.height(), kPictureHeight)};
}

void TImage::SetZoom(int zoom) {
  zoom_ = std::clamp(zoom, 1, kLargestZoom);
  update();
}

QRect TImage::ScreenRect() const {
  const QSize shown = bitmap_.size() * zoom_;
  const QSize room = ShownSize();
  // A screen as large as the area in one direction keeps to its edge there:
  // a TI-92's picture stays exactly where it always was.
  return {(room.width() - shown.width()) / 2, (room.height() - shown.height()) / 2, shown.width(),
          shown.height()};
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
  // Enlarged by whole pixels without smoothing: each pixel a sharp block.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  const QRect screen = ScreenRect();
  if (screen.size() != ShownSize()) {
    // What lies beyond a small display was never on the calculator's screen.
    painter.fillRect(rect(), QColor::fromRgb(kOpaque | kAroundScreen));
    painter.setPen(QColor::fromRgb(kOpaque | kScreenFrame));
    painter.drawRect(screen.adjusted(-1, -1, 0, 0));
  }
  painter.drawImage(screen, bitmap_);
}

}  // namespace lumigrab
