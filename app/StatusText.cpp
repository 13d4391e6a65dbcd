#include "app/StatusText.h"

#include <QFontMetrics>
#include <QStringList>

namespace lumigrab {

namespace {

const QString kEllipsis = QStringLiteral("…");

}  // namespace

QString ElidedAtWord(const QString& text, const QFontMetrics& metrics, int width) {
  if (metrics.horizontalAdvance(text) <= width) return text;
  // Cut at a space, so the text before the mark reads as words; the
  // punctuation and spaces that end the kept part go with the cut.
  for (qsizetype cut = text.lastIndexOf(QLatin1Char(' ')); cut > 0;
       cut = text.lastIndexOf(QLatin1Char(' '), cut - 1)) {
    QString kept = text.left(cut);
    while (!kept.isEmpty() && (kept.back().isSpace() || kept.back() == QLatin1Char(','))) kept.chop(1);
    const QString shown = kept + kEllipsis;
    if (!kept.isEmpty() && metrics.horizontalAdvance(shown) <= width) return shown;
  }
  return kEllipsis;
}

QString WrappedToWidth(const QString& text, const QFontMetrics& metrics, int width) {
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QString line;
    for (const QString& word : paragraph.split(QLatin1Char(' '))) {
      const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
      if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
        lines << line;
        line = word;
      } else {
        line = longer;
      }
    }
    lines << line;
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace lumigrab
