// The status bar's tool tip says what stands behind the chosen entry, or,
// when the entry cannot be reached, the whole reason.
#include <QComboBox>
#include <QStatusBar>
#include <QTest>

#include "link/Registers.h"
#include "tests/support/WindowTest.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

// A port that tells where it is, and refuses LPT2.
class DescribedRegisters : public Registers {
 public:
  std::string Claim(uint16_t dataPort) override {
    return dataPort == kLpt2Data ? "no parallel port at 0x278" : "";
  }
  uint16_t Read(uint16_t) override { return 0xFFFF; }
  void Write(uint16_t, uint16_t) override {}
  std::string Describe() const override { return "/dev/parport0 at 0xD010"; }
};

class PortToolTipTest : public WindowTest {};

TEST_F(PortToolTipTest, NamesWhatStandsBehindTheEntry) {
  DescribedRegisters backend;
  const auto form = MakeForm(LinkOn(backend));
  EXPECT_EQ(form->StatusText(), kWaitingText);
  // A grey transfer can come over the port, and so can the screen on F5.
  const QString lpt1 = "LPT1 is /dev/parport0 at 0xD010 Press F5 to ask the calculator for its screen.";
  EXPECT_EQ(OneLine(form->StatusBar->toolTip()), lpt1);

  QTest::keyClick(form->ComboBox, Qt::Key_Down);
  EXPECT_EQ(OneLine(form->StatusBar->toolTip()), "No access to LPT2: no parallel port at 0x278");
  QTest::keyClick(form->ComboBox, Qt::Key_Up);
  EXPECT_EQ(OneLine(form->StatusBar->toolTip()), lpt1);
}

TEST_F(PortToolTipTest, SaysOnlyHowToAskWhenTheLinkHasNothingToSay) {
  const auto form = MakeForm();  // nothing behind the link at all
  EXPECT_EQ(OneLine(form->StatusBar->toolTip()), "Press F5 to ask the calculator for its screen.");
}

}  // namespace

}  // namespace lumigrab
