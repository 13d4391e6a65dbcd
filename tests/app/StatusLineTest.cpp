// The window's status bar with a text too long for it: the bar paints it cut
// at a word with "…", while the window, its listeners, the tool tip and the
// accessible name keep it whole.
#include <QStatusBar>
#include <QTest>

#include "link/Registers.h"
#include "tests/support/WindowTest.h"

namespace lumigrab {

namespace {

// A port that cannot be opened, for a reason of many words.
class WordyRefusal : public Registers {
 public:
  std::string Claim(uint16_t) override {
    return "the port is held by another driver, which the kernel loaded for a printer that is not there";
  }
  uint16_t Read(uint16_t) override { return 0xFFFF; }
  void Write(uint16_t, uint16_t) override {}
};

using StatusLineTest = WindowTest;

TEST_F(StatusLineTest, ALongReasonIsCutOnTheBarAndWholeEverywhereElse) {
  WordyRefusal backend;
  const auto form = MakeForm(LinkOn(backend));
  const QString whole = QString::fromStdString("No access to LPT1: " + backend.Claim(0));
  ASSERT_EQ(form->StatusText(), whole.toStdString());

  const QString shown = form->StatusBar->ShownText();
  ASSERT_TRUE(shown.endsWith(QStringLiteral("…"))) << shown.toStdString();
  const QString kept = shown.chopped(1);
  EXPECT_TRUE(whole.startsWith(kept + ' ')) << "cut mid-word: " << shown.toStdString();
  EXPECT_EQ(form->StatusBar->currentMessage(), whole);
  EXPECT_EQ(form->StatusBar->accessibleName(), whole);
  // The tip holds it whole, in lines as wide as the window at most.
  const QString tip = form->StatusBar->toolTip();
  EXPECT_EQ(OneLine(tip), whole);
  EXPECT_GT(tip.count('\n'), 0);
}

TEST_F(StatusLineTest, AShortTextIsShownWholeAndTheTipHoldsOnlyTheNotes) {
  const auto form = MakeForm();
  form->SetStatusText("Ready");
  EXPECT_EQ(form->StatusBar->ShownText(), "Ready");
  EXPECT_EQ(OneLine(form->StatusBar->toolTip()), "Press F5 to ask the calculator for its screen.");
  EXPECT_EQ(form->StatusBar->accessibleName(), "Ready");
}

}  // namespace

}  // namespace lumigrab
