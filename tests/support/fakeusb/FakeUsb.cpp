// A stand-in for libusb-1.0, preloaded into a program (or linked into a test)
// so that the real cable library runs above it without hardware. It shows at
// most one device, and carries every request for it to a far end in the test
// (tests/support/FakeUsbFarEnd.h) over the socket in the folder named by
// LUMIGRAB_FAKE_USB; the far end decides what the device is, what it
// answers, and when it goes away. Without that variable no device is there.
//
// Only what the cable library calls is here, plus the few calls that go with
// them, and its look for the USB device nodes (access, stat, opendir of
// /dev/bus/usb), which under the fixture go to the fixture's dev/ tree. The program's own USB check finds the folder through
// LumigrabFakeUsbRoot(), which only this library defines.
#include <dirent.h>
#include <dlfcn.h>
#include <libusb-1.0/libusb.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/fakeusb/FakeUsbWire.h"

struct libusb_context {
  int unused = 0;
};
struct libusb_device {
  uint16_t vendor = 0;
  uint16_t product = 0;
};
struct libusb_device_handle {
  libusb_device* device = nullptr;
};

namespace {

using Clock = std::chrono::steady_clock;

std::mutex wireMutex;
int wire = -1;
libusb_device theDevice;

bool Connect() {
  const char* folder = std::getenv(fake_usb::kFolderVariable);
  if (!folder) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = std::string(folder) + "/" + fake_usb::kSocketName;
  if (path.size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path.c_str());
  wire = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (wire < 0) return false;
  if (connect(wire, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
  close(wire);
  wire = -1;
  return false;
}

// One request and its answer; the answer's status, its payload in `reply`.
// A far end that is not there is a device that is not there.
int Ask(const std::vector<uint8_t>& request, std::vector<uint8_t>* reply = nullptr) {
  std::lock_guard<std::mutex> lock(wireMutex);
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (wire < 0 && !Connect()) return LIBUSB_ERROR_NO_DEVICE;
    std::vector<uint8_t> answer(fake_usb::kMaxMessage);
    if (send(wire, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      const ssize_t got = recv(wire, answer.data(), answer.size(), 0);
      if (got > 0) {
        if (reply) reply->assign(answer.begin() + 1, answer.begin() + got);
        return static_cast<int8_t>(answer[0]);
      }
    }
    close(wire);
    wire = -1;
  }
  return LIBUSB_ERROR_NO_DEVICE;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// One transfer either way; for a read, `transferred` bytes land in data.
int Transfer(unsigned char endpoint, unsigned char* data, int length, int* transferred,
             unsigned int waitMs) {
  std::vector<uint8_t> request;
  *transferred = 0;
  if (endpoint & LIBUSB_ENDPOINT_IN) {
    request = {fake_usb::kRead, endpoint};
    PutU32(request, static_cast<uint32_t>(length));
    PutU32(request, waitMs);
    std::vector<uint8_t> bytes;
    const int status = Ask(request, &bytes);
    const int count = std::min<int>(length, static_cast<int>(bytes.size()));
    std::copy_n(bytes.begin(), count, data);
    *transferred = count;
    return status;
  }
  request = {fake_usb::kWrite, endpoint};
  request.insert(request.end(), data, data + length);
  const int status = Ask(request);
  if (status == 0) *transferred = length;
  return status;
}

bool Probe() {
  std::vector<uint8_t> reply;
  if (Ask({fake_usb::kProbe}, &reply) != 0 || reply.size() < 4) return false;
  theDevice.vendor = static_cast<uint16_t>(reply[0] | reply[1] << 8);
  theDevice.product = static_cast<uint16_t>(reply[2] | reply[3] << 8);
  return true;
}

// Asynchronous transfers wait here until events are handled.
struct Pending {
  libusb_transfer* transfer;
  Clock::time_point deadline;  // max(): none
  bool cancelled = false;
};
std::list<Pending> pending;

void Complete(libusb_transfer* transfer, libusb_transfer_status status) {
  transfer->status = status;
  const bool freeIt = (transfer->flags & LIBUSB_TRANSFER_FREE_TRANSFER) != 0;
  if (transfer->callback) transfer->callback(transfer);
  if (freeIt) libusb_free_transfer(transfer);
}

// Runs what is pending for at most `limit`; completions call back.
void HandleFor(std::chrono::milliseconds limit) {
  if (pending.empty()) {
    std::this_thread::sleep_for(std::min(limit, std::chrono::milliseconds(10)));
    return;
  }
  Pending job = pending.front();
  pending.pop_front();
  libusb_transfer* transfer = job.transfer;
  if (job.cancelled) return Complete(transfer, LIBUSB_TRANSFER_CANCELLED);
  const auto now = Clock::now();
  auto wait = limit;
  if (job.deadline != Clock::time_point::max())
    wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(job.deadline - now));
  wait = std::max(wait, std::chrono::milliseconds(1));
  int done = 0;
  const int status = Transfer(transfer->endpoint, transfer->buffer, transfer->length, &done,
                              static_cast<unsigned>(wait.count()));
  transfer->actual_length = done;
  if (status == 0) return Complete(transfer, LIBUSB_TRANSFER_COMPLETED);
  if (status == LIBUSB_ERROR_NO_DEVICE) return Complete(transfer, LIBUSB_TRANSFER_NO_DEVICE);
  if (status != LIBUSB_ERROR_TIMEOUT) return Complete(transfer, LIBUSB_TRANSFER_ERROR);
  if (Clock::now() >= job.deadline) return Complete(transfer, LIBUSB_TRANSFER_TIMED_OUT);
  pending.push_front(job);
}

// The library looks for the USB device nodes before it lists devices;
// under the fixture they are the fixture's.
std::string NodePath(const char* path) {
  const char* folder = std::getenv(fake_usb::kFolderVariable);
  constexpr std::string_view kNodes = "/dev/bus/usb";
  if (!folder || !path || std::string_view(path).substr(0, kNodes.size()) != kNodes) return path ? path : "";
  return std::string(folder) + path;
}

template <class Call>
Call Real(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int access(const char* path, int mode) {
  static const auto real = Real<int (*)(const char*, int)>("access");
  return real(NodePath(path).c_str(), mode);
}

int stat(const char* path, struct stat* info) {
  static const auto real = Real<int (*)(const char*, struct stat*)>("stat");
  return real(NodePath(path).c_str(), info);
}

DIR* opendir(const char* path) {
  static const auto real = Real<DIR* (*)(const char*)>("opendir");
  return real(NodePath(path).c_str());
}

// The fixture's folder (its sys/ and dev/ stand in for /sys and /dev), for
// the program's own USB check; null when no fixture is set up.
__attribute__((visibility("default"))) const char* LumigrabFakeUsbRoot() {
  return std::getenv(fake_usb::kFolderVariable);
}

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

ssize_t libusb_get_device_list(libusb_context*, libusb_device*** list) {
  const bool there = Probe();
  *list = static_cast<libusb_device**>(std::calloc(2, sizeof(libusb_device*)));
  if (there) (*list)[0] = &theDevice;
  return there ? 1 : 0;
}

void libusb_free_device_list(libusb_device** list, int) { std::free(list); }
libusb_device* libusb_ref_device(libusb_device* device) { return device; }
void libusb_unref_device(libusb_device*) {}
uint8_t libusb_get_bus_number(libusb_device*) { return 1; }
uint8_t libusb_get_device_address(libusb_device*) { return 2; }

int libusb_get_device_descriptor(libusb_device* device, libusb_device_descriptor* descriptor) {
  std::memset(descriptor, 0, sizeof *descriptor);
  descriptor->bLength = LIBUSB_DT_DEVICE_SIZE;
  descriptor->bDescriptorType = LIBUSB_DT_DEVICE;
  descriptor->bcdUSB = 0x0110;
  descriptor->bMaxPacketSize0 = 8;
  descriptor->idVendor = device->vendor;
  descriptor->idProduct = device->product;
  descriptor->bcdDevice = 0x0103;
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
  const std::string text = index == 1 ? "Texas Instruments Inc."
                           : handle->device->product == 0xe001 ? "TI-GRAPH LINK USB"
                                                                 : "TI-89 Titanium";
  const int count = std::min<int>(length - 1, static_cast<int>(text.size()));
  std::memcpy(data, text.data(), static_cast<size_t>(std::max(count, 0)));
  if (count >= 0) data[count] = 0;
  return std::max(count, 0);
}

int libusb_open(libusb_device* device, libusb_device_handle** handle) {
  const int status = Ask({fake_usb::kOpen});
  if (status != 0) return status;
  *handle = new libusb_device_handle{device};
  return 0;
}

void libusb_close(libusb_device_handle* handle) {
  if (!handle) return;
  // A transfer left pending on the handle would otherwise complete on its
  // successor.
  pending.remove_if([&](const Pending& job) { return job.transfer->dev_handle == handle; });
  Ask({fake_usb::kClose});
  delete handle;
}

// The device's own set-up calls fail only once it is gone.
int libusb_set_configuration(libusb_device_handle*, int) { return Probe() ? 0 : LIBUSB_ERROR_NO_DEVICE; }
int libusb_claim_interface(libusb_device_handle*, int) { return Probe() ? 0 : LIBUSB_ERROR_NO_DEVICE; }
int libusb_release_interface(libusb_device_handle*, int) { return Probe() ? 0 : LIBUSB_ERROR_NO_DEVICE; }
int libusb_clear_halt(libusb_device_handle*, unsigned char) { return Probe() ? 0 : LIBUSB_ERROR_NO_DEVICE; }
int libusb_reset_device(libusb_device_handle*) { return Probe() ? 0 : LIBUSB_ERROR_NOT_FOUND; }

int libusb_bulk_transfer(libusb_device_handle*, unsigned char endpoint, unsigned char* data, int length,
                         int* transferred, unsigned int timeout) {
  int done = 0;
  const int status = Transfer(endpoint, data, length, &done, timeout);
  if (transferred) *transferred = done;
  return status;
}

libusb_transfer* libusb_alloc_transfer(int isoPackets) {
  const size_t size = sizeof(libusb_transfer) + sizeof(libusb_iso_packet_descriptor) * static_cast<size_t>(isoPackets);
  return static_cast<libusb_transfer*>(std::calloc(1, size));
}

void libusb_free_transfer(libusb_transfer* transfer) {
  if (!transfer) return;
  pending.remove_if([&](const Pending& job) { return job.transfer == transfer; });
  if (transfer->flags & LIBUSB_TRANSFER_FREE_BUFFER) std::free(transfer->buffer);
  std::free(transfer);
}

int libusb_submit_transfer(libusb_transfer* transfer) {
  if (!Probe()) return LIBUSB_ERROR_NO_DEVICE;
  const auto deadline = transfer->timeout == 0 ? Clock::time_point::max()
                                               : Clock::now() + std::chrono::milliseconds(transfer->timeout);
  pending.push_back({transfer, deadline});
  return 0;
}

int libusb_cancel_transfer(libusb_transfer* transfer) {
  for (Pending& job : pending)
    if (job.transfer == transfer) {
      job.cancelled = true;
      return 0;
    }
  return LIBUSB_ERROR_NOT_FOUND;
}

int libusb_handle_events_timeout(libusb_context*, timeval* limit) {
  const auto wait = std::chrono::milliseconds(limit->tv_sec * 1000 + limit->tv_usec / 1000);
  HandleFor(std::max(wait, std::chrono::milliseconds(1)));
  return 0;
}

int libusb_handle_events_timeout_completed(libusb_context* context, timeval* limit, int*) {
  return libusb_handle_events_timeout(context, limit);
}

int libusb_handle_events(libusb_context*) {
  HandleFor(std::chrono::milliseconds(60000));
  return 0;
}

int libusb_handle_events_completed(libusb_context* context, int*) { return libusb_handle_events(context); }

}  // extern "C"
