// Several TI devices on USB at once: a link given a device's place on the
// bus opens that device and no other, through the cable library's own
// numbering of its USB ports, and one given no place opens the first of its
// kind; over the fake libusb this program is linked with, which lists the
// devices in the order they were plugged in.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "chooser/LinkKinds.h"
#include "link/cable/CableLibraryLog.h"
#include "link/cable/CableLibraryUsbPort.h"
#include "link/cable/LibraryCable.h"
#include "link/direct/CalculatorLibraryLog.h"
#include "exchange/choice/ExchangeChoice.h"
#include "link/direct/DirectLink.h"
#include "tests/support/FetchScreen.h"
#include "tests/support/CalculatorOnUsbPort.h"
#include "tests/support/UsbCalculatorEnds.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;

using CalculatorOnPort = CalculatorOnUsbPort<DusbCalculator>;

// TI-84 Plus CEs alike but for their screens.
UsbCalculatorEnd PlusCe(int seed) {
  UsbCalculatorEnd end = DusbCalculatorEnds()[4];
  end.screen = ColourPattern(65536, seed);
  return end;
}

UsbPlace PlaceOf(FakeUsbFarEnd& device) { return {1, static_cast<uint8_t>(device.DeviceNumber())}; }

// The screen the link at place fetches; empty with its problem where it fetches none.
Screen ScreenAt(UsbPlace place, std::string& problem) {
  DirectLink link(IdentifyingUsbPort(SystemUsbPaths(), place));
  link.Open();
  Screen screen;
  CalculatorModel answered = CalculatorModel::kAuto;
  problem = link.Problem().empty() ? FetchScreen(link, CalculatorModel::kAuto, 2s, screen, answered) : link.Problem();
  return screen;
}

class UsbPlacesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RouteCalculatorLibraryLog(false);
    RouteCableLibraryLog(false);
  }
};

// A SilverLink plugged in first takes the library's first port; each
// calculator after it is reached at its own place, up to the last port the
// library opens, and the one past it is refused with the reason.
TEST_F(UsbPlacesTest, EachPlaceOpensItsOwnCalculatorUpToTheLibrarysLastPort) {
  FakeUsbFarEnd silverLink(0xe001);
  std::vector<std::unique_ptr<CalculatorOnPort>> calculators;
  for (int i = 0; i < kCableLibraryUsbPorts; ++i)
    calculators.push_back(std::make_unique<CalculatorOnPort>(PlusCe(i).identity, DusbParameters(PlusCe(i))));
  for (int i = 0; i < kCableLibraryUsbPorts; ++i) {
    SCOPED_TRACE(i);
    std::string problem;
    const Screen screen = ScreenAt(PlaceOf(calculators[static_cast<size_t>(i)]->Device()), problem);
    if (i + 2 > kCableLibraryUsbPorts) {
      EXPECT_EQ(problem, "the cable library opens only the first 3 TI devices on USB, and the device at USB " +
                             PlaceOf(calculators.back()->Device()).Text() + " is the 4th; unplug another first");
      continue;
    }
    EXPECT_EQ(problem, "");
    EXPECT_TRUE(screen == PlusCe(i).screen);
  }
  for (int i = 0; i < kCableLibraryUsbPorts; ++i) {
    EXPECT_EQ(calculators[static_cast<size_t>(i)]->ScreensSent(), i + 2 > kCableLibraryUsbPorts ? 0 : 1) << i;
    EXPECT_EQ(calculators[static_cast<size_t>(i)]->Fault(), "") << i;
  }
}

// Without a place, --cable directlink takes the first calculator the library
// lists, past a SilverLink before it, and --cable silverlink the first
// SilverLink, past a calculator before it.
TEST_F(UsbPlacesTest, WithoutAPlaceTheFirstOfItsKindIsOpened) {
  CalculatorOnPort first(PlusCe(1).identity, DusbParameters(PlusCe(1)));
  FakeUsbFarEnd silverLink(0xe001);
  CalculatorOnPort second(PlusCe(2).identity, DusbParameters(PlusCe(2)));
  std::string problem;
  EXPECT_TRUE(ScreenAt({}, problem) == PlusCe(1).screen);
  EXPECT_EQ(problem, "");
  EXPECT_EQ(first.ScreensSent(), 1);
  EXPECT_EQ(second.ScreensSent(), 0);

  LibraryCable cable(RowOf(LinkKind::kSilverLink).cable, "");
  ASSERT_EQ(cable.Open(), "");
  silverLink.Send({0x5a});
  uint8_t byte = 0;
  ASSERT_EQ(cable.Receive(byte, 2s), ByteCable::Result::kByte);
  EXPECT_EQ(byte, 0x5a);
}

// A place whose device was pulled out is said to be empty, not taken for
// the calculator alike still plugged in, whether it went while its link
// was open or before; a cable's place the same.
TEST_F(UsbPlacesTest, APlaceWhoseDeviceWasPulledOutIsSaidToBeEmpty) {
  CalculatorOnPort stays(PlusCe(1).identity, DusbParameters(PlusCe(1)));
  CalculatorOnPort pulled(PlusCe(2).identity, DusbParameters(PlusCe(2)));
  FakeUsbFarEnd silverLink(0xe001);
  const UsbPlace pulledPlace = PlaceOf(pulled.Device());
  const UsbPlace cablePlace = PlaceOf(silverLink);
  DirectLink link(IdentifyingUsbPort(SystemUsbPaths(), pulledPlace));
  link.Open();
  Screen screen;
  CalculatorModel answered = CalculatorModel::kAuto;
  ASSERT_EQ(FetchScreen(link, CalculatorModel::kAuto, 2s, screen, answered), "");
  pulled.Device().Unplug();
  silverLink.Unplug();
  EXPECT_EQ(FetchScreen(link, CalculatorModel::kAuto, 2s, screen, answered),
            "the calculator is no longer plugged in (no USB device 0451:e008 at " + pulledPlace.Text() + ")");
  std::string problem;
  ScreenAt(pulledPlace, problem);
  EXPECT_EQ(problem, "the calculator is no longer plugged in (no calculator at USB " + pulledPlace.Text() + ")");
  EXPECT_EQ(stays.ScreensSent(), 0);
  LibraryCable cable(RowOf(LinkKind::kSilverLink).cable, "", SystemUsbPaths(), cablePlace);
  EXPECT_EQ(cable.Open(), "the cable is no longer plugged in (no USB device 0451:e001 at " + cablePlace.Text() + ")");
}

}  // namespace

}  // namespace lumigrab
