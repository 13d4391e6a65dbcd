// The fake libusb's lines to its far ends: one connection for each device,
// opened on first use and again after the far end went away.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

#include "tests/support/fakeusb/FakeUsbClient.h"
#include "tests/support/fakeusb/FakeUsbWire.h"

namespace fake_usb {

libusb_device devices[kSlots];

namespace {

// Each device's line, and the lock that keeps one request and its answer
// together on it.
std::mutex wireMutexes[kSlots];
int wires[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
static_assert(kSlots == 8, "a line for each device");

bool Connect(int& wire, int slot) {
  const char* folder = std::getenv(kFolderVariable);
  if (!folder) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = std::string(folder) + "/" + SocketName(slot);
  if (path.size() >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path.c_str());
  wire = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (wire < 0) return false;
  if (connect(wire, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
  close(wire);
  wire = -1;
  return false;
}

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

int Ask(int slot, const std::vector<uint8_t>& request, std::vector<uint8_t>* reply) {
  if (slot < 1 || slot > kSlots) return LIBUSB_ERROR_NO_DEVICE;
  std::lock_guard<std::mutex> lock(wireMutexes[slot - 1]);
  int& wire = wires[slot - 1];
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (wire < 0 && !Connect(wire, slot)) return LIBUSB_ERROR_NO_DEVICE;
    std::vector<uint8_t> answer(kMaxMessage);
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

int Transfer(int slot, unsigned char endpoint, unsigned char* data, int length, int* transferred,
             unsigned int waitMs) {
  *transferred = 0;
  // Made at their full size and filled in: growing a short vector trips a
  // false array-bounds warning of GCC 12.
  if (endpoint & LIBUSB_ENDPOINT_IN) {
    std::vector<uint8_t> request(10);
    request[0] = kRead;
    request[1] = endpoint;
    PutU32(request, 2, static_cast<uint32_t>(length));
    PutU32(request, 6, waitMs);
    std::vector<uint8_t> bytes;
    const int status = Ask(slot, request, &bytes);
    const int count = std::min<int>(length, static_cast<int>(bytes.size()));
    std::copy_n(bytes.begin(), count, data);
    *transferred = count;
    return status;
  }
  std::vector<uint8_t> request(2 + static_cast<size_t>(std::max(length, 0)));
  request[0] = kWrite;
  request[1] = endpoint;
  std::copy_n(data, request.size() - 2, request.begin() + 2);
  const int status = Ask(slot, request);
  if (status == 0) *transferred = length;
  return status;
}

bool Probe(int slot) { return slot >= 1 && slot <= kSlots && ProbeInto(slot, devices[slot - 1]); }

bool ProbeInto(int slot, libusb_device& device) {
  std::vector<uint8_t> reply;
  if (Ask(slot, {kProbe}, &reply) != 0 || reply.size() < 4) return false;
  device.slot = slot;
  // The device number the far end's sys/ tree gives it, which changes as it
  // is plugged in again.
  if (const char* folder = std::getenv(kFolderVariable)) {
    std::ifstream number(std::string(folder) + "/sys/bus/usb/devices/" + SysName(slot) + "/devnum");
    int address = 0;
    if (number >> address) device.address = static_cast<uint8_t>(address);
  }
  device.vendor = static_cast<uint16_t>(reply[0] | reply[1] << 8);
  device.product = static_cast<uint16_t>(reply[2] | reply[3] << 8);
  device.release = reply.size() >= 6 ? static_cast<uint16_t>(reply[4] | reply[5] << 8) : 0;
  const size_t length = reply.size() > 6 ? std::min(reply.size() - 6, sizeof device.productString - 1) : 0;
  std::copy_n(reply.begin() + (reply.size() > 6 ? 6 : 0), length, device.productString);
  device.productString[length] = 0;
  return true;
}

}  // namespace fake_usb
