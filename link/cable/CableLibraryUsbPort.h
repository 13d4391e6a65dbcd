// Which USB port of the cable library opens a given TI device. The library
// numbers its USB ports 1, 2, ... by the order in which libusb lists the TI
// devices it knows (the SilverLink and the calculators' own USB ports of the
// calculator table; no other), and opens one by that number alone. It keeps the
// first four it lists, but refuses port 4 as out of range (libticables2
// 1.3.6 checks the port against its count of four with >=), so only the
// first three can be opened. The program knows a device by its place on
// the bus; this is the one place that turns a place into the library's
// port, by reading the same list the library reads (libusb's default
// context).
#pragma once

#include <cstdint>
#include <string>

#include "link/cable/UsbPlace.h"

namespace lumigrab {

// The ports the library opens: the first kCableLibraryUsbPorts devices of its list.
inline constexpr int kCableLibraryUsbPorts = 3;

// What a link on USB looks for when it is given no place: the first
// SilverLink, or the first calculator, that the library lists.
enum class UsbFirstOf { kSilverLink, kCalculator };

// The library's port (1 to kCableLibraryUsbPorts) of the device at place,
// or, where no place is given, of the first device `first` names. 0 with
// problem set where the library does not list such a device, or lists it
// past the ports it opens.
int CableLibraryUsbPort(UsbPlace place, UsbFirstOf first, std::string& problem);

}  // namespace lumigrab
