// What the window tests of the port list's USB entries share: a shown,
// active window over parallel ports that are not there (or that work),
// watching USB through the real cable and calculator libraries and libusb's
// hotplug events over the fake libusb this program is linked with, and
// calculators on their own USB port behind that fake.
#pragma once

#include <QComboBox>
#include <QFile>
#include <QTest>

#include <memory>
#include <string>

#include "app/Image.h"
#include "image/ScreenPicture.h"
#include "link/cable/CableLibraryLog.h"
#include "link/direct/CalculatorLibraryLog.h"
#include "tests/support/CalculatorOnUsbPort.h"
#include "tests/support/UsbCalculatorEnds.h"
#include "tests/support/WindowTest.h"

namespace lumigrab {

// Every wait ends as soon as what it waits for is there; the bound only
// keeps a failure from hanging.
inline constexpr int kBoundMs = 30000;
inline constexpr const char* kNoLpt = "no parallel port at this address";

// Parallel ports that are not there, or that work (nothing plugged in).
class NoParallelPort : public RecordingRegisters {
 public:
  NoParallelPort() { claimProblem = kNoLpt; }
};

// A calculator of the newer protocol on its own USB port, answering screen
// requests, and the picture its screen makes.
class CalculatorOnUsb : public CalculatorOnUsbPort<DusbCalculator> {
 public:
  explicit CalculatorOnUsb(const UsbCalculatorEnd& end)
      : CalculatorOnUsbPort(end.identity, DusbParameters(end)), shown_(ScreenPicture(end.screen)) {}
  const Picture& Shown() const { return shown_; }

 private:
  Picture shown_;
};

// The TI-84 Plus CE; others alike but for their screens by seed.
inline UsbCalculatorEnd PlusCeEnd(int seed = 0) {
  UsbCalculatorEnd end = DusbCalculatorEnds()[4];
  if (seed != 0) end.screen = ColourPattern(65536, seed);
  return end;
}

class UsbPortListWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RouteCalculatorLibraryLog(false);
    RouteCableLibraryLog(false);
  }

  // A shown, active window over ports, watching USB.
  std::unique_ptr<TMainForm> WatchingForm(Registers& ports) {
    auto form = ActiveFormRecordingStatuses(LinkOn(ports));
    EXPECT_EQ(form->WatchUsb(), "");
    return form;
  }

  static QStringList Entries(const TMainForm& form) {
    QStringList entries;
    for (int i = 0; i < form.ComboBox->count(); ++i) entries << form.ComboBox->itemText(i);
    return entries;
  }

  // The entry at index chosen as the user chooses it.
  static void ChooseByHand(TMainForm& form, int index) {
    form.ComboBox->setCurrentIndex(index);
    emit form.ComboBox->activated(index);
  }

  // F5, and whether the calculator's screen is then shown.
  static bool F5Shows(TMainForm& form, const Picture& screen) {
    GetScreen(form);
    return form.Image->ToPicture() == screen;
  }

  std::string Settings() {
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
  }
};

}  // namespace lumigrab
