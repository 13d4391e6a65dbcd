// The status bar's texts fitted to their room: cut after the last whole word
// that fits, with "…", on the bar; wrapped at spaces to the window's width
// in the tool tip, whole. Measured with the window's own font, whatever the
// platform makes of it, so each case is stated against the metrics.
#include <QFontMetrics>
#include <QStatusBar>
#include <QStringList>
#include <QTest>

#include "app/StatusText.h"
#include "tests/support/WindowTest.h"

namespace lumigrab {

namespace {

const QString kEllipsis = QStringLiteral("…");

// The texts are the window's own kinds: a reason, a count, a resting text.
const QStringList kTexts = {
    "the calculator did not answer the screen request within 2 s, though it took the request",
    "Live view: 12 frames, 3.1 per second",
    "Press F5 for the TI-84 Plus Silver Edition's screen",
    "No access to LPT1: there is no parallel port",
};

class StatusTextTest : public WindowTest {
 protected:
  QFontMetrics metrics{MakeForm()->StatusBar->font()};
};

TEST_F(StatusTextTest, ALongTextIsCutAfterItsLastWholeWordThatFits) {
  for (const QString& text : kTexts) {
    const int whole = metrics.horizontalAdvance(text);
    for (const int width : {whole, whole - 1, whole / 2, whole / 4, metrics.horizontalAdvance(kEllipsis)}) {
      SCOPED_TRACE(text.toStdString() + " in " + std::to_string(width));
      const QString shown = ElidedAtWord(text, metrics, width);
      if (width >= whole) {
        EXPECT_EQ(shown, text);
        continue;
      }
      ASSERT_TRUE(shown.endsWith(kEllipsis)) << shown.toStdString();
      EXPECT_LE(metrics.horizontalAdvance(shown), width);
      const QString kept = shown.chopped(1);
      if (kept.isEmpty()) continue;  // not even the first word fits
      // What is kept ends a word of the text: a space, or a comma and a
      // space, follows it there.
      ASSERT_TRUE(text.startsWith(kept));
      const QString next = text.mid(kept.size());
      EXPECT_TRUE(next.startsWith(' ') || next.startsWith(", ")) << shown.toStdString();
      // And it is the most that fits: one word more would not.
      const qsizetype further = text.indexOf(QLatin1Char(' '), kept.size() + 2);
      if (further > 0) {
        EXPECT_GT(metrics.horizontalAdvance(text.left(further) + kEllipsis), width);
      }
    }
  }
}

TEST_F(StatusTextTest, AFirstWordWiderThanTheRoomLeavesOnlyTheMark) {
  EXPECT_EQ(ElidedAtWord("Requesting the", metrics, metrics.horizontalAdvance("Requ")), kEllipsis);
}

TEST_F(StatusTextTest, WrappingBreaksAtSpacesOnlyAndEachLineFits) {
  for (const QString& text : kTexts) {
    for (const int width : {240, 120, 60}) {
      SCOPED_TRACE(text.toStdString() + " in " + std::to_string(width));
      const QString wrapped = WrappedToWidth(text, metrics, width);
      EXPECT_EQ(OneLine(wrapped), text);
      const QStringList lines = wrapped.split('\n');
      for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.contains(' ')) {
          EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
        }
        // Each break is needed: the next line's first word would not fit.
        if (i + 1 < lines.size()) {
          EXPECT_GT(metrics.horizontalAdvance(line + ' ' + lines[i + 1].section(' ', 0, 0)), width);
        }
      }
    }
  }
  EXPECT_EQ(WrappedToWidth("short", metrics, 240), "short");
}

}  // namespace

}  // namespace lumigrab
