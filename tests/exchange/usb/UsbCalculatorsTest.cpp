// The calculators of the newer USB protocol on their own port: each far end
// is first checked against the calculator library's own screen call, byte
// for byte, then the program's link is run against it through the same
// library, over the fake libusb this program is linked with.
#include <gtest/gtest.h>

#define restrict __restrict
#include <ticalcs.h>
#undef restrict

#include <mutex>

#include "link/direct/CalculatorLibraryLog.h"
#include "exchange/choice/ExchangeChoice.h"
#include "link/direct/DirectLink.h"
#include "link/direct/UsbCalculators.h"
#include "protocol/Calculators.h"
#include "tests/support/FetchScreen.h"
#include "tests/support/CalculatorOnUsbPort.h"
#include "tests/support/LibraryScreenCall.h"
#include "tests/support/UsbCalculatorEnds.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;

// One calculator on the fake USB port, its far end answering every transfer;
// whatever the PC sent that it could not take fails the test.
class UsbCalculatorOnPort : public CalculatorOnUsbPort<DusbCalculator> {
 public:
  UsbCalculatorOnPort(const FakeUsbIdentity& identity, DusbCalculator::Parameters parameters)
      : CalculatorOnUsbPort(identity, std::move(parameters)) {}
  explicit UsbCalculatorOnPort(const UsbCalculatorEnd& end) : UsbCalculatorOnPort(end.identity, DusbParameters(end)) {}
  ~UsbCalculatorOnPort() { EXPECT_EQ(Fault(), ""); }
};

constexpr int kInvalidScreenshot = 284;  // the library's "Unknown screenshot format."

// Each far end gives the library's own screen call the screen it shows, at
// its size and in its format; the TI-84 Plus T's the library fetches and
// then refuses.
TEST(UsbCalculatorEnds, TheLibrarysOwnScreenCallTakesEachScreenByteForByte) {
  RouteCalculatorLibraryLog(false);
  for (const UsbCalculatorEnd& end : DusbCalculatorEnds()) {
    SCOPED_TRACE(end.name);
    UsbCalculatorOnPort port(end);
    const LibraryScreen screen = ScreenThroughTheLibraryAlone(end.screen.bytes.size());
    EXPECT_EQ(port.ScreensSent(), 1);
    if (end.name == "TI-84 Plus T") {
      EXPECT_EQ(screen.code, kInvalidScreenshot);
      continue;
    }
    ASSERT_EQ(screen.code, 0);
    EXPECT_EQ(static_cast<int>(screen.coord.width), end.screen.width);
    EXPECT_EQ(static_cast<int>(screen.coord.height), end.screen.height);
    EXPECT_EQ(screen.coord.pixel_format,
              end.screen.format == PixelFormat::kMono1 ? CALC_PIXFMT_MONO : CALC_PIXFMT_RGB_565_LE);
    EXPECT_TRUE(screen.bytes == end.screen.bytes);
  }
}

// The link finds which calculator is there, names it, and hands over its
// screen at its own size and format, the TI-84 Plus T's included.
TEST(UsbCalculatorLink, FetchesEachCalculatorsScreenAsItIs) {
  RouteCalculatorLibraryLog(false);
  for (const UsbCalculatorEnd& end : DusbCalculatorEnds()) {
    SCOPED_TRACE(end.name);
    UsbCalculatorOnPort port(end);
    DirectLink link(IdentifyingUsbPort());
    link.Open();
    ASSERT_EQ(link.Problem(), "");
    EXPECT_EQ(link.Describe(), "the " + end.name + " on USB");
    ScreenSession session;
    for (int request = 0; request < 2; ++request) {
      Screen screen;
      CalculatorModel answered = CalculatorModel::kTi92;
      EXPECT_EQ(session.FetchScreen(link, CalculatorModel::kAuto, 2s, screen, answered), "");
      EXPECT_TRUE(screen == end.screen);
      // The calculator table's model of that name (the Silver Edition answers as a TI-84 Plus).
      ASSERT_NE(UsbCalculatorCalled(end.name), nullptr);
      const CalculatorRow* model = CalculatorNamed(UsbCalculatorCalled(end.name)->option);
      ASSERT_NE(model, nullptr);
      EXPECT_EQ(answered, model->model);
      EXPECT_TRUE(session.AnsweredExactly());
    }
    EXPECT_EQ(port.ScreensSent(), 2);
  }
}

// What the descriptors leave open, the calculator's product name settles:
// a TI-83 Premium CE that shows itself as a TI-84 Plus CE on the bus, and
// a calculator whose descriptors say nothing known.
TEST(UsbCalculatorLink, TheCalculatorsProductNameSettlesTheModel) {
  RouteCalculatorLibraryLog(false);
  const struct {
    FakeUsbIdentity identity;
    const char* productName;
  } cases[] = {
      {{0xe008, 0x0220, "TI-84 Plus CE"}, "TI-83 Premium CE"},
      {{0xe008, 0x0300, "Calculator"}, "TI-83 Premium CE"},
      {{0xe008, 0x0300, "Calculator"}, "TI-84 Plus CE"},
      {{0xe003, 0x0110, "TI-84 Plus"}, "TI-82 Advanced"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identity.productString + " / " + c.productName);
    const Screen shown = std::string(c.productName).find("CE") != std::string::npos ? ColourPattern(40000)
                                                                                     : MonoPattern(96, 64);
    const UsbCalculatorEnd end{c.productName, c.identity, shown};
    UsbCalculatorOnPort port(end);
    DirectLink link(IdentifyingUsbPort());
    link.Open();
    EXPECT_EQ(link.Describe(), std::string("the ") + c.productName + " on USB");
    Screen screen;
    CalculatorModel answered = CalculatorModel::kAuto;
    EXPECT_EQ(FetchScreen(link, CalculatorModel::kAuto, 2s, screen, answered), "");
    EXPECT_TRUE(screen == shown);
  }
}

// A model named that is not the one on the port, and a screen the library
// did not announce for the model, end the request with the reason.
TEST(UsbCalculatorLink, AnotherModelOrAnUnannouncedScreenIsRefusedWithTheReason) {
  RouteCalculatorLibraryLog(false);
  {
    UsbCalculatorOnPort port(DusbCalculatorEnds()[0]);
    DirectLink link(IdentifyingUsbPort());
    Screen screen;
    CalculatorModel answered = CalculatorModel::kAuto;
    EXPECT_EQ(FetchScreen(link, CalculatorModel::kTi89Titanium, 2s, screen, answered),
              "the calculator on USB is a TI-84 Plus, not a TI-89 Titanium; use --model auto or --model ti84plus");
    EXPECT_EQ(port.ScreensSent(), 0);
  }
  const struct {
    FakeUsbIdentity identity;
    const char* name;
    size_t screenBytes;
  } cases[] = {
      {{0xe003, 0x0110, "TI-84 Plus"}, "TI-84 Plus", 1024},
      {{0xe008, 0x0220, "TI-84 Plus CE"}, "TI-84 Plus CE", 768},
      {{0xe008, 0x0300, "TI-84 Plus T"}, "TI-84 Plus T", 153600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> name(c.name, c.name + std::string(c.name).size() + 1);
    UsbCalculatorOnPort port(c.identity, {{dusb::kProductNameParameter, name},
                                          {dusb::kScreenParameter, std::vector<uint8_t>(c.screenBytes, 0x5A)}});
    DirectLink link(IdentifyingUsbPort());
    Screen screen;
    CalculatorModel answered = CalculatorModel::kAuto;
    EXPECT_EQ(FetchScreen(link, CalculatorModel::kAuto, 2s, screen, answered),
              std::string("the ") + c.name +
                  " sent a screen of a size or kind the calculator library does not know for it");
  }
}

// A TI-Nspire CX II speaks a newer protocol that Lumigrab does not: it is named,
// with the way out, rather than reported missing.
TEST(UsbCalculatorLink, ATiNspireCxIiIsNamedWithTheWayOut) {
  FakeUsbFarEnd device({0xe022, 0x0100, "TI-Nspire CX II"});
  DirectLink link(IdentifyingUsbPort());
  link.Open();
  EXPECT_EQ(link.Problem(), kNspireCxIiText);
  EXPECT_EQ(device.Opens(), 0);
}

}  // namespace

}  // namespace lumigrab
