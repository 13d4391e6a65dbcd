// Where a USB device is plugged in: its bus number and its device address,
// as the system and libusb give them. They tell two devices of the same
// kind apart (two SilverLinks, two TI-84 Plus CEs); the address is given
// anew each time a device is plugged in.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace lumigrab {

struct UsbPlace {
  uint8_t bus = 0;
  uint8_t address = 0;  // 0: no place given, the first device of its kind will do

  bool Given() const { return address != 0; }
  bool operator==(const UsbPlace&) const = default;
  // "bus 001, device 005", as the system's node names it.
  std::string Text() const {
    char text[32];
    std::snprintf(text, sizeof text, "bus %03d, device %03d", bus, address);
    return text;
  }
};

}  // namespace lumigrab
