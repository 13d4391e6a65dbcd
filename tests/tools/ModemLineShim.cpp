// Preloaded into a program under test, this joins a pseudo-terminal's modem
// lines to the PC's end of a virtual cable (the file named by
// LUMIGRAB_TEST_MODEM_CABLE), so that a driver running the link's bit
// handshake on a serial port's modem lines runs it against the calculator at
// the cable's other end, as the black serial cable wires them: RTS and DTR
// are the PC's two outputs (the data register's bits 0x02 and 0x01, so
// dropping RTS pulls line A low and dropping DTR line B), CTS and DSR read
// lines A and B. The port probe gets a plain 16550.
//
// Only what the kernel refuses a terminal (ENOTTY) is answered here. Any
// other failure goes back unchanged: once the test closes the terminal's
// master its node is gone and every request on it fails with EIO, exactly as
// when a USB serial adapter is pulled out.

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "link/virtual/VirtualCable.h"
#include "tests/tools/PtySerialPort.h"

namespace lumigrab {

namespace {

constexpr uint8_t kRtsBit = 0x02;
constexpr uint8_t kDtrBit = 0x01;

// The PC's end, attached on the first modem-line request and kept for the
// life of the process; null when the cable could not be had (said once).
VirtualCable* Cable() {
  static std::once_flag once;
  static std::unique_ptr<VirtualCable> cable;
  std::call_once(once, [] {
    const char* path = getenv("LUMIGRAB_TEST_MODEM_CABLE");
    std::string error = "LUMIGRAB_TEST_MODEM_CABLE is not set";
    if (path) cable = VirtualCable::Open(path, CableEnd::kPc, error);
    if (!cable) std::fprintf(stderr, "modem-line fixture: %s\n", error.c_str());
  });
  return cable.get();
}

int ModemBitsOf(uint8_t pcData) {
  return ((pcData & kRtsBit) ? TIOCM_RTS : 0) | ((pcData & kDtrBit) ? TIOCM_DTR : 0);
}

uint8_t PcDataOf(int bits) {
  return ((bits & TIOCM_RTS) ? kRtsBit : 0) | ((bits & TIOCM_DTR) ? kDtrBit : 0);
}

int AnswerModemLines(unsigned long request, void* argument) {
  VirtualCable* cable = Cable();
  if (!cable) {
    errno = EIO;
    return -1;
  }
  int bits = 0;
  if (request == TIOCMGET) {
    const uint8_t pcData = cable->PcData();
    const LineLevels lines = cable->Lines();
    bits = ModemBitsOf(pcData) | (lines.aHigh ? TIOCM_CTS : 0) | (lines.bHigh ? TIOCM_DSR : 0);
    std::memcpy(argument, &bits, sizeof bits);
    return 0;
  }
  std::memcpy(&bits, argument, sizeof bits);
  const int outputs = ModemBitsOf(cable->PcData());
  if (request == TIOCMBIS) bits = outputs | bits;
  if (request == TIOCMBIC) bits = outputs & ~bits;
  cable->SetPcData(PcDataOf(bits));
  return 0;
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
  va_list rest;
  va_start(rest, request);
  void* argument = va_arg(rest, void*);
  va_end(rest);
  return PtySerialIoctl(fd, request, argument, AnswerModemLines);
}

}  // namespace lumigrab
