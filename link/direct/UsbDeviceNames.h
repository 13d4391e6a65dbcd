// What a TI device plugged in by USB is called in the port list, found from
// what can be read without opening it: its USB ids, its release (bcdDevice)
// and the product string the system lists for it. Opening a calculator to
// ask would disturb it (and may fail while another program has it), so a
// model these leave open is named by its family instead.
#pragma once

#include <cstdint>
#include <string>

#include "link/cable/CableProblems.h"
#include "link/cable/UsbPlace.h"

namespace lumigrab {

// What a TI device on USB is to the program.
enum class UsbLinkType {
  kCable,       // the SilverLink link cable (0451:e001)
  kCalculator,  // a calculator by its own USB port (a product id of the USB table)
};

// A TI device found on USB.
struct FoundUsbDevice {
  UsbLinkType type = UsbLinkType::kCalculator;
  uint16_t vendor = 0;
  uint16_t product = 0;
  uint16_t release = 0;  // bcdDevice
  uint8_t bus = 0;
  uint8_t address = 0;
  // As its owner knows it: "SilverLink", "TI-84 Plus CE", "TI-84 Plus family".
  std::string name;

  // "0451:e008", as the system writes it.
  std::string UsbId() const;
  // Where it is plugged in, which the link that opens it is given.
  UsbPlace Place() const { return {bus, address}; }
  // Whether both are the same device plugged in (the same place on the bus).
  bool SamePlace(const FoundUsbDevice& other) const { return Place() == other.Place(); }
};

// The type of the device with these ids; false for a device that is neither
// the SilverLink nor a calculator the program opens on its own USB port.
bool UsbLinkTypeOf(uint16_t vendor, uint16_t product, UsbLinkType& type);

// The name of the calculator with USB product id `product` (0xe008): the
// row its release names, else the row its product string names, else the
// only row of that id, else its family ("TI-84 Plus family").
std::string UsbCalculatorName(uint16_t product, uint16_t release, const std::string& productString);

// The product string the system lists for the device at bus and address
// (sys/bus/usb/devices/*/product); empty where it lists none.
std::string ListedProductString(uint8_t bus, uint8_t address, const UsbPaths& paths = SystemUsbPaths());

}  // namespace lumigrab
