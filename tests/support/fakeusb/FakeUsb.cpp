// A stand-in for libusb-1.0, preloaded into a program (or linked into a test)
// so that the real cable library runs above it without hardware. It shows
// the devices whose far ends are in the test (tests/support/FakeUsbFarEnd.h),
// each on its own socket in the folder named by LUMIGRAB_FAKE_USB, and
// carries every request for a device to its far end, which decides what
// the device is, what it answers, and when it goes away. Without that
// variable no device is there.
//
// Only what the cable library calls is here, plus the few calls that go with
// them: the device here, the line to the far end in FakeUsbClient.cpp, the
// asynchronous transfers in FakeUsbAsync.cpp, the hotplug events in
// FakeUsbHotplug.cpp, and the look for the USB device nodes in
// FakeUsbNodes.cpp.
#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/fakeusb/FakeUsbClient.h"
#include "tests/support/fakeusb/FakeUsbWire.h"

using fake_usb::Ask;
using fake_usb::Probe;

extern "C" {

int libusb_init(libusb_context** context) {
  if (context) *context = new libusb_context;
  return 0;
}

void libusb_exit(libusb_context* context) { delete context; }

void libusb_set_debug(libusb_context*, int) {}

const char* libusb_strerror(int code) {
  switch (code) {
    case LIBUSB_SUCCESS: return "Success";
    case LIBUSB_ERROR_TIMEOUT: return "Operation timed out";
    case LIBUSB_ERROR_NO_DEVICE: return "No such device (it may have been disconnected)";
    default: return "Other error";
  }
}

// The devices there, in the order they were plugged in (their device
// numbers), as libusb adds each to its list when the system tells of it.
ssize_t libusb_get_device_list(libusb_context*, libusb_device*** list) {
  std::vector<libusb_device*> there;
  for (int slot = 1; slot <= fake_usb::kSlots; ++slot)
    if (Probe(slot)) there.push_back(&fake_usb::devices[slot - 1]);
  std::sort(there.begin(), there.end(), [](const libusb_device* a, const libusb_device* b) { return a->address < b->address; });
  *list = static_cast<libusb_device**>(std::calloc(there.size() + 1, sizeof(libusb_device*)));
  std::copy(there.begin(), there.end(), *list);
  return static_cast<ssize_t>(there.size());
}

void libusb_free_device_list(libusb_device** list, int) { std::free(list); }
libusb_device* libusb_ref_device(libusb_device* device) { return device; }
void libusb_unref_device(libusb_device*) {}
uint8_t libusb_get_bus_number(libusb_device*) { return 1; }
uint8_t libusb_get_device_address(libusb_device* device) { return device->address; }

int libusb_get_device_descriptor(libusb_device* device, libusb_device_descriptor* descriptor) {
  std::memset(descriptor, 0, sizeof *descriptor);
  descriptor->bLength = LIBUSB_DT_DEVICE_SIZE;
  descriptor->bDescriptorType = LIBUSB_DT_DEVICE;
  descriptor->bcdUSB = 0x0110;
  descriptor->bMaxPacketSize0 = 8;
  descriptor->idVendor = device->vendor;
  descriptor->idProduct = device->product;
  descriptor->bcdDevice = device->release;
  descriptor->iManufacturer = 1;
  descriptor->iProduct = 2;
  descriptor->bNumConfigurations = 1;
  return 0;
}

int libusb_get_active_config_descriptor(libusb_device*, libusb_config_descriptor** config) {
  auto* endpoints = new libusb_endpoint_descriptor[2]{};
  const uint8_t addresses[2] = {0x81, 0x02};
  for (int i = 0; i < 2; ++i) {
    endpoints[i].bLength = LIBUSB_DT_ENDPOINT_SIZE;
    endpoints[i].bDescriptorType = LIBUSB_DT_ENDPOINT;
    endpoints[i].bEndpointAddress = addresses[i];
    endpoints[i].bmAttributes = LIBUSB_TRANSFER_TYPE_BULK;
    endpoints[i].wMaxPacketSize = 32;
  }
  auto* setting = new libusb_interface_descriptor{};
  setting->bLength = LIBUSB_DT_INTERFACE_SIZE;
  setting->bDescriptorType = LIBUSB_DT_INTERFACE;
  setting->bNumEndpoints = 2;
  setting->bInterfaceClass = LIBUSB_CLASS_VENDOR_SPEC;
  setting->endpoint = endpoints;
  auto* interface = new libusb_interface{setting, 1};
  *config = new libusb_config_descriptor{};
  (*config)->bLength = LIBUSB_DT_CONFIG_SIZE;
  (*config)->bDescriptorType = LIBUSB_DT_CONFIG;
  (*config)->bNumInterfaces = 1;
  (*config)->bConfigurationValue = 1;
  (*config)->interface = interface;
  return 0;
}

void libusb_free_config_descriptor(libusb_config_descriptor* config) {
  if (!config) return;
  delete[] config->interface->altsetting->endpoint;
  delete config->interface->altsetting;
  delete config->interface;
  delete config;
}

int libusb_get_string_descriptor_ascii(libusb_device_handle* handle, uint8_t index, unsigned char* data,
                                       int length) {
  const std::string text = index == 1 ? "Texas Instruments Inc." : handle->device->productString;
  const int count = std::min<int>(length - 1, static_cast<int>(text.size()));
  std::memcpy(data, text.data(), static_cast<size_t>(std::max(count, 0)));
  if (count >= 0) data[count] = 0;
  return std::max(count, 0);
}

int libusb_open(libusb_device* device, libusb_device_handle** handle) {
  const int status = Ask(device->slot, {fake_usb::kOpen});
  if (status != 0) return status;
  *handle = new libusb_device_handle{device};
  return 0;
}

void libusb_close(libusb_device_handle* handle) {
  if (!handle) return;
  // A transfer left pending on the handle would otherwise complete on its
  // successor.
  fake_usb::DropPending(handle);
  Ask(handle->device->slot, {fake_usb::kClose});
  delete handle;
}

// The device's own set-up calls fail only once it is gone.
namespace {
bool There(libusb_device_handle* handle) {
  libusb_device look;
  return handle && fake_usb::ProbeInto(handle->device->slot, look);
}
}  // namespace
int libusb_set_configuration(libusb_device_handle* handle, int) { return There(handle) ? 0 : LIBUSB_ERROR_NO_DEVICE; }
int libusb_claim_interface(libusb_device_handle* handle, int) { return There(handle) ? 0 : LIBUSB_ERROR_NO_DEVICE; }
int libusb_release_interface(libusb_device_handle* handle, int) { return There(handle) ? 0 : LIBUSB_ERROR_NO_DEVICE; }
int libusb_clear_halt(libusb_device_handle* handle, unsigned char) { return There(handle) ? 0 : LIBUSB_ERROR_NO_DEVICE; }
int libusb_reset_device(libusb_device_handle* handle) { return There(handle) ? 0 : LIBUSB_ERROR_NOT_FOUND; }

int libusb_bulk_transfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                         int* transferred, unsigned int timeout) {
  int done = 0;
  const int status = fake_usb::Transfer(handle->device->slot, endpoint, data, length, &done, timeout);
  if (transferred) *transferred = done;
  return status;
}

}  // extern "C"
