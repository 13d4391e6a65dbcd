/*
 * Turns a device's USB ids, release and product string into a link type and a display name. The
 * ids are matched against the SilverLink's and the USB table's, and the name is narrowed from the
 * most exact evidence to the least. The product string comes from a separate search of the sysfs
 * device entries.
 */
#include "link/direct/UsbDeviceNames.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "link/direct/UsbCalculators.h"

namespace lumigrab {

namespace {

std::string ProductText(uint16_t product) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", product);
  return text;
}

std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// An absent or empty file makes stoi throw; the -1 returned then equals no uint8_t bus or address,
// so that entry is passed over.
int NumberIn(const std::filesystem::path& file) {
  try {
    return std::stoi(FirstLine(file));
  } catch (...) {
    return -1;
  }
}

}  // namespace

std::string FoundUsbDevice::UsbId() const { return ProductText(vendor) + ":" + ProductText(product); }

// Leaves type untouched when it returns false.
bool UsbLinkTypeOf(uint16_t vendor, uint16_t product, UsbLinkType& type) {
  if (vendor != kTiUsbVendor) return false;
  if (ProductText(product) == kSilverLinkProduct) {
    type = UsbLinkType::kCable;
    return true;
  }
  for (const uint16_t calculator : kUsbCalculatorProducts)
    if (product == calculator) {
      type = UsbLinkType::kCalculator;
      return true;
    }
  return false;
}

std::string UsbCalculatorName(uint16_t product, uint16_t release, const std::string& productString) {
  const UsbCalculatorRow* only = nullptr;
  int rows = 0;
  for (const UsbCalculatorRow& row : kUsbCalculatorRows) {
    if (product != row.product) continue;
    // A row's release of 0 means it varies, so it must not match a device reporting 0.
    if (row.release != 0 && row.release == release) return row.name;
    only = &row;
    ++rows;
  }
  // The product must agree too, or a string could name a row of another id.
  if (const UsbCalculatorRow* named = UsbCalculatorCalled(productString); named && product == named->product)
    return named->name;
  if (rows == 1) return only->name;
  // Several models share the id: its family, where the id is one of ours.
  if (const char* family = UsbProductFamily(product)) return family;
  return "calculator 0451:" + ProductText(product);
}

std::string ListedProductString(uint8_t bus, uint8_t address, const UsbPaths& paths) {
  std::error_code error;
  // With the error code given, a directory that cannot be opened yields no entries instead of
  // throwing.
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(paths.sysRoot) / "bus/usb/devices", error))
    if (NumberIn(entry.path() / "busnum") == bus && NumberIn(entry.path() / "devnum") == address)
      return FirstLine(entry.path() / "product");
  return {};
}

}  // namespace lumigrab
