// The window started without a link option, watching USB: each SilverLink
// or calculator found is listed after LPT1 and LPT2, and one is chosen by
// itself where LPT1 cannot be used or the settings remember it, so F5 gets
// the calculator's screen at once, whether it was plugged in before the
// window started or after; a LPT1 that works stays chosen. Through the real
// cable and calculator libraries and libusb's hotplug events, over the fake
// libusb this program is linked with.
#include <QStatusBar>

#include "calculator/SampleScreens.h"
#include "image/LayerEncoding.h"
#include "tests/app/UsbPortListFixture.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

TEST_F(UsbPortListWindowTest, ACalculatorThereAtTheStartIsChosenWhereLpt1CannotBeUsed) {
  CalculatorOnUsb calculator(PlusCeEnd());
  NoParallelPort ports;
  auto form = WatchingForm(ports);
  EXPECT_EQ(Entries(*form), (QStringList{"LPT1", "LPT2", "TI-84 Plus CE (USB)"}));
  EXPECT_EQ(form->ComboBox->currentIndex(), 2);
  // The calculator's own port brings no transfer: the screen comes on F5.
  EXPECT_EQ(form->StatusText(), "Press F5 for the TI-84 Plus CE's screen");
  EXPECT_TRUE(OneLine(form->StatusBar->toolTip()).endsWith("Using the TI-84 Plus CE on USB"))
      << form->StatusBar->toolTip().toStdString();
  EXPECT_TRUE(F5Shows(*form, calculator.Shown()));

  // Remembered in a key of its own; LPT keeps the LPT entry, and the
  // calculator that answered is kept as on any link.
  form->close();
  EXPECT_EQ(Settings(), "[Settings]\nCalculator=ti84plusce\nLPT=1\nLink=directlink 0451:e008\n");
}

TEST_F(UsbPortListWindowTest, ACalculatorPluggedInLaterIsChosenWhereLpt1CannotBeUsed) {
  CalculatorOnUsb calculator(PlusCeEnd());
  calculator.Device().Unplug();
  NoParallelPort ports;
  auto form = WatchingForm(ports);
  EXPECT_EQ(Entries(*form), (QStringList{"LPT1", "LPT2"}));
  EXPECT_EQ(form->StatusText(), std::string("No access to LPT1: ") + kNoLpt);

  calculator.Device().PlugIn();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ComboBox->currentIndex() == 2; }, kBoundMs));
  EXPECT_EQ(Entries(*form), (QStringList{"LPT1", "LPT2", "TI-84 Plus CE (USB)"}));
  EXPECT_EQ(form->StatusText(), "Press F5 for the TI-84 Plus CE's screen");
  EXPECT_TRUE(F5Shows(*form, calculator.Shown()));
}

// Pulled out, the chosen calculator keeps its entry and the window says why
// F5 gets nothing; plugged back in, it is opened afresh and F5 works again.
TEST_F(UsbPortListWindowTest, ACalculatorPulledOutAndPluggedBackInWorksAgain) {
  CalculatorOnUsb calculator(PlusCeEnd());
  NoParallelPort ports;
  auto form = WatchingForm(ports);
  ASSERT_TRUE(F5Shows(*form, calculator.Shown()));

  calculator.Device().Unplug();
  form->Image->Clear();
  statuses.clear();
  GetScreen(*form);
  EXPECT_NE(form->Image->ToPicture(), calculator.Shown());
  EXPECT_FALSE(statuses.contains("Requesting the screen...Done"));
  // Why, in words, until the next thing happens.
  ASSERT_EQ(statuses.size(), 2) << statuses.join(" | ").toStdString();
  EXPECT_NE(statuses.last(), QString::fromStdString(kErrorText));
  EXPECT_EQ(form->StatusText(), statuses.last().toStdString());
  EXPECT_EQ(form->ComboBox->currentIndex(), 2);

  const int opens = calculator.Device().Opens();
  calculator.Device().PlugIn();
  ASSERT_TRUE(QTest::qWaitFor([&] { return calculator.Device().Opens() > opens; }, kBoundMs));
  EXPECT_EQ(Entries(*form), (QStringList{"LPT1", "LPT2", "TI-84 Plus CE (USB)"}));
  EXPECT_EQ(form->ComboBox->currentIndex(), 2);
  EXPECT_EQ(form->StatusText(), "Press F5 for the TI-84 Plus CE's screen");
  EXPECT_TRUE(F5Shows(*form, calculator.Shown()));
}

// A LPT1 that works stays chosen: the calculator is only listed, as long as
// it is plugged in, and the settings file gets no key it did not have.
TEST_F(UsbPortListWindowTest, AWorkingLpt1StaysChosen) {
  CalculatorOnUsb calculator(PlusCeEnd());
  RecordingRegisters ports;
  auto form = WatchingForm(ports);
  EXPECT_EQ(Entries(*form), (QStringList{"LPT1", "LPT2", "TI-84 Plus CE (USB)"}));
  EXPECT_EQ(form->ComboBox->currentIndex(), 0);
  EXPECT_EQ(form->StatusText(), kWaitingText);

  // An entry not chosen goes with its device, and comes back with it.
  calculator.Device().Unplug();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ComboBox->count() == 2; }, kBoundMs));
  calculator.Device().PlugIn();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ComboBox->count() == 3; }, kBoundMs));
  EXPECT_EQ(Entries(*form), (QStringList{"LPT1", "LPT2", "TI-84 Plus CE (USB)"}));
  EXPECT_EQ(form->ComboBox->currentIndex(), 0);
  form->close();
  EXPECT_EQ(Settings(), "[Settings]\nLPT=1\n");
}

// A file written before USB was listed reads as it always did, and is
// written back byte for byte.
TEST_F(UsbPortListWindowTest, ASettingsFileWithOnlyTheLptKeyIsUnchanged) {
  WriteSettings("[Settings]\r\nLPT=2\r\n");
  FakeUsbFarEnd cable(0xe001);
  RecordingRegisters ports;
  auto form = WatchingForm(ports);
  EXPECT_EQ(Entries(*form), (QStringList{"LPT1", "LPT2", "SilverLink"}));
  EXPECT_EQ(form->ComboBox->currentIndex(), 1);
  EXPECT_EQ(form->StatusText(), kWaitingText);
  form->close();
  EXPECT_EQ(Settings(), "[Settings]\r\nLPT=2\r\n");
}

// The USB link the settings remember is chosen again, even beside a
// working LPT1, and pictures arrive over it, before and after it is pulled
// out and plugged back in.
TEST_F(UsbPortListWindowTest, TheRememberedUsbLinkIsChosenAgain) {
  WriteSettings("[Settings]\nLPT=1\nLink=silverlink 0451:e001\n");
  FakeUsbFarEnd cable(0xe001);
  RecordingRegisters ports;
  auto form = WatchingForm(ports);
  EXPECT_EQ(Entries(*form), (QStringList{"LPT1", "LPT2", "SilverLink"}));
  EXPECT_EQ(form->ComboBox->currentIndex(), 2);
  EXPECT_EQ(form->StatusText(), kWaitingText);

  const Picture screen = SampleScreens()[2].picture;
  cable.Send(EncodeTransfer(screen, 3));
  ASSERT_TRUE(QTest::qWaitFor([&] { return statuses.contains("Recieving a 3 layer picture...Done"); }, kBoundMs));
  EXPECT_EQ(form->Image->ToPicture(), NearestGreys(screen, 3));

  // Pulled out, the cable says so as it does when named on the command
  // line; plugged back in, it is opened again and pictures arrive as before.
  cable.Unplug();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return form->StatusText() == "No access to SilverLink: the cable was unplugged"; }, kBoundMs));
  cable.PlugIn();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->StatusText() == kWaitingText; }, kBoundMs));
  EXPECT_EQ(Entries(*form), (QStringList{"LPT1", "LPT2", "SilverLink"}));
  EXPECT_EQ(form->ComboBox->currentIndex(), 2);
  statuses.clear();
  cable.Send(EncodeTransfer(screen, 3));
  ASSERT_TRUE(QTest::qWaitFor([&] { return statuses.contains("Recieving a 3 layer picture...Done"); }, kBoundMs));

  // Choosing LPT1 by hand is remembered in turn.
  ChooseByHand(*form, 0);
  form->close();
  EXPECT_EQ(Settings(), "[Settings]\nLPT=1\nLink=\n");
}

}  // namespace

}  // namespace lumigrab
