// A calculator plugged in by its own USB port (the TI-84 Plus family, the
// colour CEs, the TI-89 Titanium, the TI-Nspire), reached through the
// calculator library (libticalcs2) over the cable library's DirectLink
// cable. It finds which calculator it is (the USB product id, the release
// and product string the library reads, then the calculator's own
// product-name parameter, or the kind of screen an Nspire tells) and
// fetches its screen as the library gives it; an Nspire's is asked for
// here, over the cable's raw calls (NspireScreen.h).
// This is the boundary to that library: its handles, its screen call and
// its error numbers stay in here.
#pragma once

#include <array>
#include <chrono>
#include <string>

#include "link/Link.h"
#include "link/cable/CableProblems.h"
#include "link/direct/NspireScreen.h"
#include "link/direct/UsbCalculatorList.h"
#include "link/direct/UsbCalculators.h"

struct _CableHandle;
struct _CalcHandle;

namespace lumigrab {

namespace usb_devices {

// Each product id's text as /sys writes it, for the devices below to point at.
inline constexpr auto kProductTexts = [] {
  std::array<std::array<char, 5>, kUsbCalculatorProducts.size()> texts{};
  for (size_t i = 0; i < texts.size(); ++i) texts[i] = UsbIdText(kUsbCalculatorProducts[i]);
  return texts;
}();
inline constexpr std::array<char, 5> kCxIiText = UsbIdText(kNspireCxIi.product);
inline constexpr std::array<char, 5> kVendorText = UsbIdText(kTiUsbVendor);

}  // namespace usb_devices

// The calculators' USB devices, one for each product id of the USB table,
// for the USB check and its texts.
inline constexpr auto kUsbCalculatorDevices = [] {
  std::array<UsbDevice, kUsbCalculatorProducts.size()> devices{};
  for (size_t i = 0; i < devices.size(); ++i)
    devices[i] = {usb_devices::kVendorText.data(), usb_devices::kProductTexts[i].data(),
                  UsbProductFamily(kUsbCalculatorProducts[i]), "the calculator"};
  return devices;
}();

// The TI-Nspire CX II's USB device: it speaks a newer protocol than the one
// Lumigrab speaks with the Nspire, so it is recognised only to say so.
inline constexpr UsbDevice kNspireCxIiUsb{usb_devices::kVendorText.data(), usb_devices::kCxIiText.data(),
                                          kNspireCxIi.name, "the calculator"};
inline constexpr const char* kNspireCxIiText =
    "a TI-Nspire CX II is plugged in, whose USB protocol Lumigrab does not speak; take its screen with TI's "
    "own software";

class UsbCalculatorPort {
 public:
  // The calculator at place on USB; the first the cable library lists where
  // no place is given.
  explicit UsbCalculatorPort(UsbPaths usbPaths = SystemUsbPaths(), UsbPlace place = {});
  ~UsbCalculatorPort();
  UsbCalculatorPort(const UsbCalculatorPort&) = delete;
  UsbCalculatorPort& operator=(const UsbCalculatorPort&) = delete;

  // Opens the calculator's USB port and finds which calculator it is. Empty
  // when it is open, otherwise why not, in words the user can act on (read
  // after "No access to DirectLink: ").
  std::string Open();
  bool IsOpen() const { return calc_ != nullptr; }
  void Close();
  // The calculator found; nullptr while none is open.
  const UsbCalculatorRow* Calculator() const { return row_; }

  // Asks the calculator for its screen; each part of the answer may take up
  // to wait. Empty on success, otherwise why not. A calculator that went
  // away meanwhile closes the link, so the next call opens it afresh once it
  // is back.
  std::string FetchScreen(std::chrono::milliseconds wait, Screen& screen);

 private:
  // Makes the library's handle for the calculator of row on USB port `port`.
  std::string Attach(const UsbCalculatorRow& row, int port);
  // Asks a calculator of the newer protocol for its product name: empty when
  // it does not say.
  std::string ProductName();
  // The Nspire row whose screen the calculator tells (the classic's greys or
  // the CX's colours); row where it does not say.
  const UsbCalculatorRow* NspireOfScreen(const UsbCalculatorRow& row);
  // The screen, through the library's screen call or, where that refuses
  // the calculator, the screenshot parameter, or an Nspire's through
  // NspireScreen.h; code is in the library's numbers.
  int ReceiveScreen(Screen& screen, std::string& unlike);
  // What the user is told when fetching failed with code.
  std::string FetchProblem(int code);

  UsbPaths usbPaths_;
  UsbPlace place_;
  _CableHandle* cable_ = nullptr;
  _CalcHandle* calc_ = nullptr;
  const UsbCalculatorRow* row_ = nullptr;
  const UsbDevice* device_ = nullptr;
  NspireSessions nspire_;
};

}  // namespace lumigrab
