// The window with two TI devices on USB at once: each entry of the port
// list reaches its own device, the second entry the device listed second,
// whether the two are different models, the same model (the second then
// "#2"), models of one USB id, or a calculator and a SilverLink; and the entry the settings
// remember finds its device again after both were pulled out and plugged
// back in under new device numbers.
#include <QStatusBar>

#include <vector>

#include "calculator/SampleScreens.h"
#include "image/LayerEncoding.h"
#include "tests/app/UsbPortListFixture.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

using UsbTwoDevicesWindowTest = UsbPortListWindowTest;

// Each entry gets its own calculator's screen, whichever was chosen before;
// the second one chosen is remembered under its own words and chosen again
// by itself after a replug, although its device number changed.
TEST_F(UsbTwoDevicesWindowTest, EachEntryGetsItsOwnCalculatorsScreen) {
  // Black and white ones, whose screens cross the fake quickly.
  const std::vector<UsbCalculatorEnd> ends = DusbCalculatorEnds();
  UsbCalculatorEnd otherPlus = ends[0];
  otherPlus.screen = MonoPattern(96, 64, 3);
  const struct {
    const char* what;
    UsbCalculatorEnd first, second;
    QStringList entries;
    const char* secondRemembered;
  } cases[] = {
      {"different models", ends[0], ends[2],
       {"LPT1", "LPT2", "TI-84 Plus (USB)", "TI-84 Plus Silver Edition (USB)"}, "directlink 0451:e008"},
      {"the same model", ends[0], otherPlus,
       {"LPT1", "LPT2", "TI-84 Plus (USB)", "TI-84 Plus #2 (USB)"}, "directlink 0451:e003 #2"},
      {"models of one USB id", ends[0], ends[1],
       {"LPT1", "LPT2", "TI-84 Plus (USB)", "TI-82 Advanced (USB)"}, "directlink 0451:e003 #2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSettings("[Settings]\nLPT=1\n");
    CalculatorOnUsb first(c.first);
    CalculatorOnUsb second(c.second);
    {
      NoParallelPort ports;
      auto form = WatchingForm(ports);
      ASSERT_EQ(Entries(*form), c.entries);
      EXPECT_EQ(form->ComboBox->currentIndex(), 2);
      EXPECT_TRUE(F5Shows(*form, first.Shown()));
      ChooseByHand(*form, 3);
      // After the resting text, which may be too long for the bar.
      EXPECT_TRUE(OneLine(form->StatusBar->toolTip())
                      .endsWith("Using the " + QString::fromStdString(c.second.name) + " on USB"))
          << form->StatusBar->toolTip().toStdString();
      EXPECT_TRUE(F5Shows(*form, second.Shown()));
      ChooseByHand(*form, 2);
      EXPECT_TRUE(F5Shows(*form, first.Shown()));
      ChooseByHand(*form, 3);
      EXPECT_TRUE(F5Shows(*form, second.Shown()));
      form->close();
    }
    EXPECT_NE(Settings().find(std::string("Link=") + c.secondRemembered + "\n"), std::string::npos) << Settings();
    EXPECT_EQ(first.ScreensSent(), 2);
    EXPECT_EQ(second.ScreensSent(), 2);

    first.Device().Unplug();
    second.Device().Unplug();
    first.Device().PlugIn();
    second.Device().PlugIn();
    RecordingRegisters ports;
    auto form = WatchingForm(ports);
    ASSERT_EQ(Entries(*form), c.entries);
    EXPECT_EQ(form->ComboBox->currentIndex(), 3);
    EXPECT_TRUE(F5Shows(*form, second.Shown()));
    EXPECT_EQ(first.ScreensSent(), 2);
    EXPECT_EQ(first.Fault(), "");
    EXPECT_EQ(second.Fault(), "");
  }
}

// The second of two alike, chosen, pulled out and plugged back in under a
// new device number, is its entry's device again, and the first keeps its own.
TEST_F(UsbTwoDevicesWindowTest, TheSecondOfTwoAlikePluggedBackInKeepsItsEntry) {
  UsbCalculatorEnd otherPlus = DusbCalculatorEnds()[0];
  otherPlus.screen = MonoPattern(96, 64, 3);
  CalculatorOnUsb first(DusbCalculatorEnds()[0]);
  CalculatorOnUsb second(otherPlus);
  RecordingRegisters ports;
  auto form = WatchingForm(ports);
  const QStringList entries{"LPT1", "LPT2", "TI-84 Plus (USB)", "TI-84 Plus #2 (USB)"};
  ASSERT_EQ(Entries(*form), entries);
  ChooseByHand(*form, 3);
  ASSERT_TRUE(F5Shows(*form, second.Shown()));

  const int opens = second.Device().Opens();
  second.Device().Unplug();
  second.Device().PlugIn();
  ASSERT_TRUE(QTest::qWaitFor([&] { return second.Device().Opens() > opens; }, kBoundMs));
  EXPECT_EQ(Entries(*form), entries);
  EXPECT_EQ(form->ComboBox->currentIndex(), 3);
  EXPECT_TRUE(F5Shows(*form, second.Shown()));
  ChooseByHand(*form, 2);
  EXPECT_TRUE(F5Shows(*form, first.Shown()));
}

// The calculator the settings remember is chosen whenever it is there: at
// the start beside another of its kind, or when it is plugged in after the
// list chose the other by itself for an LPT1 that cannot be used. A choice
// the list made by itself never takes its place in the settings.
TEST_F(UsbTwoDevicesWindowTest, TheRememberedCalculatorWinsOverOneChosenByItself) {
  const char* remembered = "[Settings]\nLink=directlink 0451:e008 #2\n";
  const QStringList both{"LPT1", "LPT2", "TI-84 Plus CE (USB)", "TI-84 Plus CE #2 (USB)"};
  CalculatorOnUsb first(PlusCeEnd(1));
  CalculatorOnUsb second(PlusCeEnd(2));
  NoParallelPort ports;
  WriteSettings(remembered);
  {
    auto form = WatchingForm(ports);
    ASSERT_EQ(Entries(*form), both);
    EXPECT_EQ(form->ComboBox->currentIndex(), 3);
    EXPECT_TRUE(F5Shows(*form, second.Shown()));
    form->close();
  }
  EXPECT_NE(Settings().find("Link=directlink 0451:e008 #2\n"), std::string::npos) << Settings();

  second.Device().Unplug();
  {
    auto form = WatchingForm(ports);
    ASSERT_EQ(Entries(*form), (QStringList{"LPT1", "LPT2", "TI-84 Plus CE (USB)"}));
    EXPECT_EQ(form->ComboBox->currentIndex(), 2) << "the other, chosen by itself while LPT1 cannot be used";
    EXPECT_TRUE(F5Shows(*form, first.Shown()));
    form->close();
  }
  EXPECT_NE(Settings().find("Link=directlink 0451:e008 #2\n"), std::string::npos) << Settings();

  auto form = WatchingForm(ports);
  ASSERT_EQ(form->ComboBox->currentIndex(), 2);
  second.Device().PlugIn();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->ComboBox->currentIndex() == 3; }, kBoundMs));
  EXPECT_EQ(Entries(*form), both);
  EXPECT_TRUE(F5Shows(*form, second.Shown()));
  EXPECT_EQ(first.Fault(), "");
  EXPECT_EQ(second.Fault(), "");
}

// A device past the three the cable library opens is refused by its own
// entry's name, with the reason.
TEST_F(UsbTwoDevicesWindowTest, ADevicePastTheThirdIsRefusedByItsEntrysName) {
  std::vector<std::unique_ptr<CalculatorOnUsb>> calculators;
  for (int seed = 1; seed <= 4; ++seed) calculators.push_back(std::make_unique<CalculatorOnUsb>(PlusCeEnd(seed)));
  RecordingRegisters ports;
  auto form = WatchingForm(ports);
  ASSERT_EQ(form->ComboBox->count(), 6);
  EXPECT_EQ(form->ComboBox->itemText(5), "TI-84 Plus CE #4 (USB)");
  ChooseByHand(*form, 5);
  const std::string status = form->StatusText();
  EXPECT_EQ(status.rfind("No access to TI-84 Plus CE #4 (USB): ", 0), 0u) << status;
  EXPECT_GT(status.size(), std::string("No access to TI-84 Plus CE #4 (USB): ").size());
  EXPECT_EQ(OneLine(form->StatusBar->toolTip()).toStdString(), status);
}

// The second of two SilverLinks pulled out is told by its own entry's name.
TEST_F(UsbTwoDevicesWindowTest, TheSecondSilverLinkPulledOutIsToldByItsOwnName) {
  FakeUsbFarEnd first(0xe001);
  FakeUsbFarEnd second(0xe001);
  RecordingRegisters ports;
  auto form = WatchingForm(ports);
  ASSERT_EQ(Entries(*form), (QStringList{"LPT1", "LPT2", "SilverLink", "SilverLink #2"}));
  ChooseByHand(*form, 3);
  EXPECT_EQ(form->StatusText(), kWaitingText);
  second.Unplug();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return form->StatusText() == "No access to SilverLink #2: the cable was unplugged"; }, kBoundMs))
      << form->StatusText();
}

// A calculator plugged in before a SilverLink comes first in the cable
// library's list: the SilverLink's entry still opens the cable, and the
// calculator's the calculator.
TEST_F(UsbTwoDevicesWindowTest, ACalculatorBesideASilverLinkEachOnItsOwnEntry) {
  CalculatorOnUsb calculator(PlusCeEnd());
  FakeUsbFarEnd cable(0xe001);
  RecordingRegisters ports;
  auto form = WatchingForm(ports);
  ASSERT_EQ(Entries(*form), (QStringList{"LPT1", "LPT2", "TI-84 Plus CE (USB)", "SilverLink"}));
  EXPECT_EQ(form->ComboBox->currentIndex(), 0);

  ChooseByHand(*form, 3);
  EXPECT_EQ(form->StatusText(), kWaitingText);
  const Picture screen = SampleScreens()[2].picture;
  cable.Send(EncodeTransfer(screen, 3));
  ASSERT_TRUE(QTest::qWaitFor([&] { return statuses.contains("Recieving a 3 layer picture...Done"); }, kBoundMs));
  EXPECT_EQ(form->Image->ToPicture(), NearestGreys(screen, 3));

  ChooseByHand(*form, 2);
  EXPECT_TRUE(F5Shows(*form, calculator.Shown()));
  EXPECT_EQ(calculator.ScreensSent(), 1);
  EXPECT_EQ(calculator.Fault(), "");
  form->close();
  EXPECT_EQ(Settings(), "[Settings]\nCalculator=ti84plusce\nLPT=1\nLink=directlink 0451:e008\n");
}

}  // namespace

}  // namespace lumigrab
