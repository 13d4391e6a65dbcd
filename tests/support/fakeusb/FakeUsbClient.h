// Inside the fake libusb: its devices, one for each far end the fixture's
// folder holds, and the requests that carry all there is to know about each
// to its far end (see FakeUsbWire.h).
#pragma once

#include <libusb-1.0/libusb.h>

#include <cstdint>
#include <vector>

#include "tests/support/fakeusb/FakeUsbWire.h"

struct libusb_context {
  int unused = 0;
};
struct libusb_device {
  int slot = 1;  // which far end it is: 1 to fake_usb::kSlots
  uint16_t vendor = 0;
  uint16_t product = 0;
  uint16_t release = 0;      // bcdDevice
  char productString[64] = {};  // what the device's product string descriptor says
  uint8_t address = 2;          // its device number on bus 1, as the far end's sys/ tree lists it
};
struct libusb_device_handle {
  libusb_device* device = nullptr;
};

namespace fake_usb {

// The devices there may be, as the last probe of each found it: slot n is
// devices[n - 1].
extern libusb_device devices[kSlots];

// One request to device slot's far end and its answer: the answer's status
// (0 or a libusb error), its payload in `reply`. A far end that is not
// there is a device that is not.
int Ask(int slot, const std::vector<uint8_t>& request, std::vector<uint8_t>* reply = nullptr);
// One transfer either way; for a read, `transferred` bytes land in data.
int Transfer(int slot, unsigned char endpoint, unsigned char* data, int length, int* transferred,
             unsigned int waitMs);
// Whether device slot is there; if so, devices[slot - 1] says which it is.
bool Probe(int slot);
// The same into device, for a look that must leave devices alone (the
// hotplug events, on a thread of their own).
bool ProbeInto(int slot, libusb_device& device);
// Where a context watches plugging: delivers what changed since its last
// look to its hotplug callbacks, waiting up to `limit` for a change, and
// returns true; false for a context that watches nothing, whose events are
// its transfers.
bool HandleHotplug(libusb_context* context, int limitMs);
// Forgets the asynchronous transfers still pending on handle.
void DropPending(libusb_device_handle* handle);

}  // namespace fake_usb
