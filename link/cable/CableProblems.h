// Why a serial or USB link cable cannot be opened, in words the user can act
// on, found out before the cable library tries (its own texts are long and
// name no cause). Each text reads on after "No access to GrayLink: ".
#pragma once

#include <string>

// Where the USB devices are listed and where their nodes are; movable, so
// the search can be tried on a made-up tree.
struct UsbPaths {
  std::string sysRoot = "/sys";
  std::string devRoot = "/dev";
};

// USB vendor and product of the USB link cable.
inline constexpr const char* kSilverLinkVendor = "0451";
inline constexpr const char* kSilverLinkProduct = "e001";

// Checks that device is a serial port this user may open, and sets it to
// ignore the modem's carrier line, so that the library's own (blocking) open
// cannot hang waiting for one. Empty when it can be used. A terminal that
// is no serial port passes unchanged, for the library to refuse.
std::string PrepareSerialPort(const std::string& device);

// Empty when the USB cable is plugged in and this user may open its node.
std::string UsbCableProblem(const UsbPaths& paths);

// The cable library refused to open the cable: its error number and its own
// message. device is the serial port, empty for the USB cable.
std::string LibraryOpenProblem(int code, const std::string& message, const std::string& device);
