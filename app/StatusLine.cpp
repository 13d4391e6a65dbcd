#include "app/StatusLine.h"

#include <QPainter>
#include <QToolTip>

#include "app/StatusText.h"

namespace lumigrab {

namespace {

// QStatusBar's own margins around its message.
constexpr int kLeftMargin = 6;
constexpr int kRightMargin = 12;
// A tool tip's frame and padding inside the window's width.
constexpr int kToolTipFrame = 12;

}  // namespace

StatusLine::StatusLine(QWidget* parent) : QStatusBar(parent) {
  connect(this, &QStatusBar::messageChanged, this, [this] { Update(); });
}

void StatusLine::SetNotes(const QStringList& notes) {
  notes_.clear();
  for (const QString& note : notes)
    if (!note.isEmpty()) notes_ << note;
  Update();
}

QString StatusLine::ShownText() const {
  return ElidedAtWord(currentMessage(), fontMetrics(), MessageRect().width());
}

QRect StatusLine::MessageRect() const {
  return QRect(kLeftMargin, 0, std::max(0, width() - kLeftMargin - kRightMargin), height());
}

void StatusLine::paintEvent(QPaintEvent* event) {
  if (currentMessage().isEmpty()) {
    QStatusBar::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.setPen(palette().windowText().color());
  painter.drawText(MessageRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, ShownText());
}

void StatusLine::resizeEvent(QResizeEvent* event) {
  QStatusBar::resizeEvent(event);
  Update();  // a wider window shows more of the text
}

void StatusLine::Update() {
  const QString text = currentMessage();
  setAccessibleName(text);
  setAccessibleDescription(text);
  QStringList lines;
  if (ShownText() != text) lines << text;
  // A note that is the text itself (a port's problem) is said once.
  for (const QString& note : notes_)
    if (note != text) lines << note;
  // As wide as the window, so the tip reads as a paragraph below the bar.
  const int width = std::max(window()->width() - kToolTipFrame, 1);
  setToolTip(WrappedToWidth(lines.join(QLatin1Char('\n')), QFontMetrics(QToolTip::font()), width));
}

}  // namespace lumigrab
