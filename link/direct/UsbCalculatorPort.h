// A calculator plugged in by its own USB port (the TI-84 Plus family, the
// colour CEs, the TI-89 Titanium, the TI-Nspire), opened through the
// calculator library (libticalcs2) over the cable library's DirectLink
// cable. It finds which calculator it is by the USB product id and the
// release and product string the library reads; what only the calculator's
// own answers tell (a product-name parameter, the kind of screen an Nspire
// has) is asked by the identifier it is given, which speaks the protocol.
// It moves the packets the exchanges above (exchange/usb, exchange/nspire)
// make: whole transfers out, bytes in within a wait, and says when the
// calculator went away. This is the boundary to the libraries' handles.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "link/CutOff.h"
#include "link/cable/CableProblems.h"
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

// What the PC keeps of an Nspire's packets from one service's session to
// the next: the port the next opens from and the sequence numbers.
struct NavNetCounters {
  uint16_t nextPort = 0x8001;
  uint8_t sequence = 1;            // the PC's next data packet's
  uint8_t calculatorSequence = 0;  // the calculator's last data packet's, which its acknowledgement repeats
};

class UsbCalculatorPort;

// Which calculator of those sharing the row the descriptors named it really
// is, by its own answers on the opened port; row itself where they do not say.
using UsbIdentifier = std::function<const UsbCalculatorRow*(UsbCalculatorPort& port, const UsbCalculatorRow& row)>;

class UsbCalculatorPort {
 public:
  // The calculator at place on USB; the first the cable library lists where
  // no place is given. identify, when given, settles which calculator it
  // is once opened.
  explicit UsbCalculatorPort(UsbPaths usbPaths = SystemUsbPaths(), UsbPlace place = {},
                             UsbIdentifier identify = {});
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

  // The calculator the exchange found it to be (an Nspire's screen tells
  // the classic from the CX).
  void SetCalculator(const UsbCalculatorRow& row) { row_ = &row; }

  // For the exchanges: the calculator library's handle on the calculator
  // (nullptr while closed), how long each of the cable's transfers may take
  // (in its tenths of a second, at least one), and one transfer each way in
  // the library's error numbers (0 when it went through).
  _CalcHandle* LibraryCalculator() const { return calc_; }
  void SetTransferWait(std::chrono::milliseconds wait);
  int SendTransfer(std::span<const uint8_t> bytes);
  // count bytes (at most what a USB packet's size field can say) into out.
  int ReceiveTransfer(uint8_t* out, size_t count);
  NavNetCounters& Counters() { return counters_; }
  // After a failed exchange: reads and drops what the calculator still
  // sends until it falls silent, so that none of it is taken for the start
  // of the next answer.
  void DropLeftOver();
  // Why the calculator is no longer there, after a failed exchange: the
  // port is then closed so that the next call opens it afresh once it is
  // back. Empty while it is still plugged in.
  std::string GoneProblem();

 private:
  // Makes the library's handle for the calculator of row on USB port `port`.
  std::string Attach(const UsbCalculatorRow& row, int port);

  UsbPaths usbPaths_;
  UsbPlace place_;
  UsbIdentifier identify_;
  _CableHandle* cable_ = nullptr;
  _CalcHandle* calc_ = nullptr;
  const UsbCalculatorRow* row_ = nullptr;
  const UsbDevice* device_ = nullptr;
  NavNetCounters counters_;
  std::vector<uint8_t> room_;  // what each read is handed
};

}  // namespace lumigrab
