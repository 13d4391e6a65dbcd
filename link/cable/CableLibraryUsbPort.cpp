/*
 * Finds a TI device's port number by walking libusb's device list and counting the devices that
 * Listed accepts. Wanted picks the one asked for, and its count is the port. Failures return 0
 * with a text in problem, which is cleared at the start.
 */
#include "link/cable/CableLibraryUsbPort.h"

#include <libusb-1.0/libusb.h>

#include <array>

#include "link/cable/CableProblems.h"
#include "protocol/Calculators.h"

namespace lumigrab {

namespace {

constexpr uint16_t kSilverLinkId = 0xe001;

// The cable library lists the SilverLink and every calculator's own USB
// port it reaches (libticables2 1.3.6), which are those of the calculator
// table.
bool Listed(const libusb_device_descriptor& descriptor) {
  if (descriptor.idVendor != kTiUsbVendor) return false;
  if (descriptor.idProduct == kSilverLinkId) return true;
  // A product of 0 in the table is skipped, so it never matches a device.
  for (const CalculatorRow& row : kCalculatorRows)
    for (const UsbIdentity& identity : row.usb)
      if (identity.product != 0 && descriptor.idProduct == identity.product) return true;
  return false;
}

// A given place decides alone and first is ignored. Otherwise the two comparisons must agree:
// kCalculator takes any listed device that is not the SilverLink.
bool Wanted(libusb_device* device, const libusb_device_descriptor& descriptor, UsbPlace place, UsbFirstOf first) {
  if (place.Given())
    return libusb_get_bus_number(device) == place.bus && libusb_get_device_address(device) == place.address;
  return (descriptor.idProduct == kSilverLinkId) == (first == UsbFirstOf::kSilverLink);
}

std::string Ordinal(int number) {
  // The last two digits catch the teens: 11 and 112 take "th", while 21 takes "st" and 103 "rd".
  const int tens = number % 100, ones = number % 10;
  const char* suffix = tens >= 11 && tens <= 13 ? "th" : ones == 1 ? "st" : ones == 2 ? "nd" : ones == 3 ? "rd" : "th";
  return std::to_string(number) + suffix;
}

}  // namespace

int CableLibraryUsbPort(UsbPlace place, UsbFirstOf first, std::string& problem) {
  problem.clear();
  // The library lists on libusb's default context; this shares it (libusb
  // counts its users), so the list is the one the library reads next.
  if (libusb_init(nullptr) != 0) {
    problem = "libusb could not be started";
    return 0;
  }
  libusb_device** devices = nullptr;
  // On an error count is negative and the loop does not run, so the device is reported as not
  // found.
  const ssize_t count = libusb_get_device_list(nullptr, &devices);
  int listed = 0;
  int found = 0;
  for (ssize_t i = 0; i < count && found == 0; ++i) {
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(devices[i], &descriptor) != 0 || !Listed(descriptor)) continue;
    // Counted before the match, so ports start at 1: a SilverLink listed after one calculator gets
    // port 2.
    ++listed;
    if (Wanted(devices[i], descriptor, place, first)) found = listed;
  }
  // The 1 also drops the list's references to the devices, so only the number in found is used
  // from here on.
  if (devices) libusb_free_device_list(devices, 1);
  libusb_exit(nullptr);

  const std::string what = place.Given()                        ? "the device at USB " + place.Text()
                           : first == UsbFirstOf::kSilverLink ? std::string("the SilverLink cable")
                                                                : std::string("the calculator");
  if (found == 0) {
    problem = "the cable library does not find " + what + " on USB";
    return 0;
  }
  // Refused here rather than passed on: a fourth device gives found = 4, above the limit of 3, and
  // the text names it as the 4th.
  if (found > kCableLibraryUsbPorts) {
    problem = "the cable library opens only the first " + std::to_string(kCableLibraryUsbPorts) +
              " TI devices on USB, and " + what + " is the " + Ordinal(found) + "; unplug another first";
    return 0;
  }
  return found;
}

}  // namespace lumigrab
