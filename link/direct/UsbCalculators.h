// The calculators that have a USB port of their own and that the calculator
// library reaches through it (--cable directlink): one row for each way one
// shows itself on USB, made from the calculator table
// (protocol/Calculators.h), with what tells it apart on the bus and the
// screen it sends. Rows sharing a USB product id are told apart by the
// release (bcdDevice) and product string the calculator gives, then by its
// own product-name parameter.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "protocol/Calculators.h"
#include "protocol/Screen.h"

namespace lumigrab {

struct UsbCalculatorRow {
  CalculatorModel model = CalculatorModel::kAuto;
  uint16_t product = 0;         // the USB product id under vendor 0451
  uint16_t release = 0;         // the release (bcdDevice) it reports; 0 where that varies
  const char* name = nullptr;   // as its owner knows it ("TI-84 Plus CE"); also its product string
  const char* option = nullptr; // as --model names it ("ti84plusce")
  UsbProtocol protocol = UsbProtocol::kNone;
  int width = 0;  // the screen it sends
  int height = 0;
  PixelFormat format = PixelFormat::kMono1;
  int libraryModel = calculator_library::kNone;  // libticalcs2's CalcModel
  // Whether the library's screen call takes its screen; where it does not,
  // the TI-84 Plus T's screenshot parameter is asked for directly, and the
  // Nspire's screen by the exchange of exchange/nspire/NspireScreen.h.
  bool libraryScreenCall = true;
  const char* family = nullptr;  // what a product id of several models is called
};

namespace usb_table {

constexpr size_t CountIdentities() {
  size_t count = 0;
  for (const CalculatorRow& row : kCalculatorRows)
    for (const UsbIdentity& identity : row.usb) count += OnOwnUsb(row) && identity.product != 0;
  return count;
}

// Product ids first, then the releases, with "any release" last among its
// product's rows, so a text listing them reads by product.
constexpr bool Before(const UsbCalculatorRow& a, const UsbCalculatorRow& b) {
  const uint32_t releaseA = a.release == 0 ? 0x10000u : a.release;
  const uint32_t releaseB = b.release == 0 ? 0x10000u : b.release;
  return a.product != b.product ? a.product < b.product : releaseA < releaseB;
}

constexpr UsbCalculatorRow RowOf(const CalculatorRow& row, const UsbIdentity& identity) {
  return {.model = row.model, .product = identity.product, .release = identity.release, .name = identity.name,
          .option = row.option, .protocol = row.usbExchange, .width = row.width, .height = row.height,
          .format = identity.format.value_or(row.format), .libraryModel = row.libraryModel,
          .libraryScreenCall = row.libraryScreenCall, .family = row.family};
}

}  // namespace usb_table

// Every calculator the program opens on its own USB port, by product id and
// release (a stable order: the calculator table's among equals). The product
// ids here are also those the udev rule must cover.
inline constexpr auto kUsbCalculatorRows = [] {
  std::array<UsbCalculatorRow, usb_table::CountIdentities()> rows{};
  size_t count = 0;
  for (const CalculatorRow& row : kCalculatorRows)
    for (const UsbIdentity& identity : row.usb) {
      if (!OnOwnUsb(row) || identity.product == 0) continue;
      size_t at = count++;
      for (; at > 0 && usb_table::Before(usb_table::RowOf(row, identity), rows[at - 1]); --at) rows[at] = rows[at - 1];
      rows[at] = usb_table::RowOf(row, identity);
    }
  return rows;
}();

namespace usb_table {
constexpr size_t CountProducts() {
  size_t count = 0;
  for (size_t i = 0; i < kUsbCalculatorRows.size(); ++i)
    count += i == 0 || kUsbCalculatorRows[i - 1].product != kUsbCalculatorRows[i].product;
  return count;
}
}  // namespace usb_table

// The USB product ids of the rows, each once, in the rows' order.
inline constexpr auto kUsbCalculatorProducts = [] {
  std::array<uint16_t, usb_table::CountProducts()> products{};
  size_t count = 0;
  for (size_t i = 0; i < kUsbCalculatorRows.size(); ++i)
    if (i == 0 || kUsbCalculatorRows[i - 1].product != kUsbCalculatorRows[i].product)
      products[count++] = kUsbCalculatorRows[i].product;
  return products;
}();

// A product id as /sys writes it, four lower-case hex digits ("e003") and a
// closing zero.
constexpr std::array<char, 5> UsbIdText(uint16_t id) {
  constexpr const char* kDigits = "0123456789abcdef";
  return {kDigits[(id >> 12) & 0xf], kDigits[(id >> 8) & 0xf], kDigits[(id >> 4) & 0xf], kDigits[id & 0xf], 0};
}

// Whether several models show themselves with product, so that only the
// calculator's own word tells which it is.
constexpr bool UsbProductShared(uint16_t product) {
  const UsbCalculatorRow* first = nullptr;
  for (const UsbCalculatorRow& row : kUsbCalculatorRows) {
    if (row.product != product) continue;
    if (first && first->model != row.model) return true;
    first = &row;
  }
  return false;
}

// What a product id of the rows is called where only the id is known: its
// models' family ("TI-84 Plus family", "TI-Nspire"); nullptr for none.
constexpr const char* UsbProductFamily(uint16_t product) {
  for (const UsbCalculatorRow& row : kUsbCalculatorRows)
    if (row.product == product) return row.family;
  return nullptr;
}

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
