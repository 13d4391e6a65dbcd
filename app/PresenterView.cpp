/*
 * Draws a picture supplied by a callback, centred on black at a whole-number enlargement, with an
 * optional caption at the bottom left. The picture and the caption are fetched again at each
 * paint, so the owner only has to call update() after a change. Esc, F11 and other closes all pass
 * through closeEvent, which tells the owner through left.
 */
#include "app/PresenterView.h"

#include <algorithm>

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace lumigrab {

namespace {

// The caption's distance from the screen's edges, and its size: readable
// from the back of a room without covering much of the picture.
constexpr int kCaptionMargin = 16;
constexpr int kCaptionPixels = 20;
const QColor kCaptionColour(0xB0, 0xB0, 0xB0);

}  // namespace

PresenterView::PresenterView(std::function<const QImage&()> picture, QWidget* parent)
    : QWidget(parent, Qt::Window), picture_(std::move(picture)) {
  setObjectName(QStringLiteral("presenterWindow"));
  setWindowTitle(QStringLiteral("Lumigrab"));
  // Qt then skips clearing the background, so paintEvent has to cover the whole widget itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
}

void PresenterView::ShowOn(QScreen* screen) {
  if (screen != nullptr) {
    setScreen(screen);
    setGeometry(screen->geometry());
  }
  showFullScreen();
  raise();
  activateWindow();
}

int PresenterView::FactorFor(QSize picture, QSize size) {
  if (picture.isEmpty()) return 1;
  // The tighter direction decides: 320 x 240 on 1920 x 1080 gives min(6, 4) = 4, drawn 1280 x 960
  // at (320, 60). A picture larger than the view stays at 1 and its edges are cut off.
  return std::max(1, std::min(size.width() / picture.width(), size.height() / picture.height()));
}

QRect PresenterView::PictureRect() const {
  const QImage& picture = picture_();
  const QSize shown = picture.size() * FactorFor(picture.size(), size());
  return {(width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
          shown.height()};
}

void PresenterView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(PictureRect(), picture_());
  const QString text = caption ? caption() : QString();
  if (text.isEmpty()) return;
  QFont font = painter.font();
  font.setPixelSize(kCaptionPixels);
  painter.setFont(font);
  painter.setPen(kCaptionColour);
  painter.drawText(rect().adjusted(kCaptionMargin, kCaptionMargin, -kCaptionMargin, -kCaptionMargin),
                   Qt::AlignLeft | Qt::AlignBottom, text);
}

void PresenterView::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_F11) {
    QWidget::keyPressEvent(event);
    return;
  }
  close();
}

void PresenterView::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (left) left();
}

}  // namespace lumigrab
