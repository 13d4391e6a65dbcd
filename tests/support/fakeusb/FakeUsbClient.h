// Inside the fake libusb: its one device, and the requests that carry all
// there is to know about it to the far end (see FakeUsbWire.h).
#pragma once

#include <libusb-1.0/libusb.h>

#include <cstdint>
#include <vector>

struct libusb_context {
  int unused = 0;
};
struct libusb_device {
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

// The one device there is, as the last probe found it.
extern libusb_device theDevice;

// One request and its answer: the answer's status (0 or a libusb error), its
// payload in `reply`. A far end that is not there is a device that is not.
int Ask(const std::vector<uint8_t>& request, std::vector<uint8_t>* reply = nullptr);
// One transfer either way; for a read, `transferred` bytes land in data.
int Transfer(unsigned char endpoint, unsigned char* data, int length, int* transferred, unsigned int waitMs);
// Whether the device is there; if so, theDevice says which it is.
bool Probe();
// The same into device, for a look that must leave theDevice alone (the
// hotplug events, on a thread of their own).
bool ProbeInto(libusb_device& device);
// Where a context watches plugging: delivers what changed since its last
// look to its hotplug callbacks, waiting up to `limit` for a change, and
// returns true; false for a context that watches nothing, whose events are
// its transfers.
bool HandleHotplug(libusb_context* context, int limitMs);
// Forgets the asynchronous transfers still pending on handle.
void DropPending(libusb_device_handle* handle);

}  // namespace fake_usb
