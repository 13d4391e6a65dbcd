// Why a serial or USB link cable cannot be opened, in words the user can act
// on, found out before the cable library tries (its own texts are long and
// name no cause). Each text reads on after "No access to GrayLink: ".
#pragma once

#include <cstdint>
#include <string>

#include "link/cable/UsbPlace.h"
#include "protocol/TiUsbVendor.h"

namespace lumigrab {

// Where the USB devices are listed and where their nodes are; movable, so
// the search can be tried on a made-up tree.
struct UsbPaths {
  std::string sysRoot = "/sys";
  std::string devRoot = "/dev";
};

// The USB cable's paths: /sys and /dev, or, where a test has put a fake
// USB library in place (it alone defines LumigrabFakeUsbRoot), that
// fixture's own trees, so the check sees the device the library sees.
UsbPaths SystemUsbPaths();

// A USB device to look for, and what the texts call it.
struct UsbDevice {
  const char* vendor;   // "0451", as /sys writes it
  const char* product;  // "e001"
  const char* name;     // "SilverLink cable": "no SilverLink cable is plugged in"
  const char* called;   // "the cable": "no permission to open the cable's USB node"
};

// USB vendor and product of the USB link cable.
inline constexpr const char* kSilverLinkVendor = "0451";
inline constexpr const char* kSilverLinkProduct = "e001";
inline constexpr UsbDevice kSilverLinkUsb{kSilverLinkVendor, kSilverLinkProduct, "SilverLink cable", "the cable"};

// Checks that device is a serial port this user may open, and sets it to
// ignore the modem's carrier line, so that the library's own (blocking) open
// cannot hang waiting for one. Empty when it can be used. A terminal that
// is no serial port passes unchanged, for the library to refuse.
std::string PrepareSerialPort(const std::string& device);

// Empty when the USB device is plugged in and this user may open its node:
// the device at place, where one is given, else the first of its kind.
std::string UsbCableProblem(const UsbDevice& device, const UsbPaths& paths, UsbPlace place = {});
// Whether the system lists the USB device at all (plugged in), at place
// where one is given.
bool UsbDeviceListed(const UsbDevice& device, const UsbPaths& paths, UsbPlace place = {});
// The same for the SilverLink cable.
std::string UsbCableProblem(const UsbPaths& paths);

// The cable library refused to open the cable: its error number and its own
// message. device is the serial port, empty on USB; usbPort is what the USB
// port opened is to the user.
std::string LibraryOpenProblem(int code, const std::string& message, const std::string& device,
                               const std::string& usbPort = "the USB cable");

}  // namespace lumigrab
