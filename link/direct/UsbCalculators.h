// The calculators that have a USB port of their own and that the calculator
// library reaches through it (--cable directlink): one row each, with what
// tells it apart on the bus and the screen it sends. Rows sharing a USB
// product id are told apart by the release (bcdDevice) and product string
// the calculator gives, then by its own product-name parameter.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "protocol/Screen.h"

namespace lumigrab {

// The protocol the library speaks with a row's calculator.
enum class UsbProtocol {
  kDusb,    // the newer USB protocol: the TI-84 Plus family, the CEs, the TI-89 Titanium
  kNspire,  // the TI-Nspire's own
};

struct UsbCalculatorRow {
  const char* product;  // the USB product id under vendor 0451, as /sys writes it ("e003")
  uint16_t release;     // the release (bcdDevice) it reports; 0 where that varies
  const char* name;     // as its owner knows it ("TI-84 Plus CE"); also its product string
  const char* option;   // as --model names it ("ti84plusce")
  UsbProtocol protocol;
  int width;  // the screen it sends
  int height;
  PixelFormat format;
  // Whether the library's screen call takes its screen; where it does not,
  // the TI-84 Plus T's screenshot parameter is asked for directly, and the
  // Nspire's screen by the exchange of exchange/nspire/NspireScreen.h.
  bool libraryScreenCall;
};

// Every calculator the program opens on its own USB port. The product ids
// here are also those the udev rule must cover.
inline constexpr std::array<UsbCalculatorRow, 10> kUsbCalculatorRows = {{
    {"e003", 0x0110, "TI-84 Plus", "ti84plus", UsbProtocol::kDusb, 96, 64, PixelFormat::kMono1, true},
    {"e003", 0x0190, "TI-82 Advanced", "ti82advanced", UsbProtocol::kDusb, 96, 64, PixelFormat::kMono1, true},
    {"e004", 0, "TI-89 Titanium", "ti89t", UsbProtocol::kDusb, 240, 128, PixelFormat::kMono1, true},
    {"e008", 0x0110, "TI-84 Plus Silver Edition", "ti84plus", UsbProtocol::kDusb, 96, 64, PixelFormat::kMono1,
     true},
    {"e008", 0x0120, "TI-84 Plus C Silver Edition", "ti84pluscse", UsbProtocol::kDusb, 320, 240,
     PixelFormat::kRgb565, true},
    {"e008", 0x0220, "TI-84 Plus CE", "ti84plusce", UsbProtocol::kDusb, 320, 240, PixelFormat::kRgb565, true},
    {"e008", 0x0260, "TI-83 Premium CE", "ti83premiumce", UsbProtocol::kDusb, 320, 240, PixelFormat::kRgb565,
     true},
    {"e008", 0, "TI-84 Plus T", "ti84plust", UsbProtocol::kDusb, 96, 64, PixelFormat::kMono1, false},
    // The classic's grey screen or the CX's colour one, as the answer says.
    {"e012", 0, "TI-Nspire", "nspire", UsbProtocol::kNspire, 320, 240, PixelFormat::kGrey4, false},
    {"e012", 0, "TI-Nspire CX", "nspire", UsbProtocol::kNspire, 320, 240, PixelFormat::kRgb565, false},
}};

// The USB product ids of the rows, each once, in the rows' order.
inline constexpr std::array<const char*, 4> kUsbCalculatorProducts = {"e003", "e004", "e008", "e012"};

// The row named by its owner's name (the product string or the product-name
// parameter); nullptr for none.
constexpr const UsbCalculatorRow* UsbCalculatorCalled(std::string_view name) {
  for (const UsbCalculatorRow& row : kUsbCalculatorRows)
    if (name == row.name) return &row;
  return nullptr;
}

// Whether --model's option names the calculator of row (ti84plus names the
// TI-84 Plus and its Silver Edition alike).
constexpr bool UsbCalculatorNamedBy(const UsbCalculatorRow& row, std::string_view option) {
  return option == row.option;
}

// Whether any row answers to option.
constexpr bool AnyUsbCalculatorNamedBy(std::string_view option) {
  for (const UsbCalculatorRow& row : kUsbCalculatorRows)
    if (UsbCalculatorNamedBy(row, option)) return true;
  return false;
}

}  // namespace lumigrab
