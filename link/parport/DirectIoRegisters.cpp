#include "link/parport/DirectIoRegisters.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <sys/io.h>
#define LUMIGRAB_HAS_PORT_IO 1
#else
#define LUMIGRAB_HAS_PORT_IO 0
#endif

namespace lumigrab {

namespace {

// A pair spans data, status and the byte after status: a 16-bit read at the
// status register touches that one too.
constexpr unsigned long kPairSpan = 3;

std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

std::string RangeText(uint16_t dataPort) {
  return Hex(dataPort) + "-" + Hex(dataPort + kPairSpan - 1);
}

#if !LUMIGRAB_HAS_PORT_IO
int NoPortIo(unsigned long, unsigned long, int) {
  errno = ENOSYS;
  return -1;
}
#endif

}  // namespace

#if LUMIGRAB_HAS_PORT_IO
DirectIoRegisters::DirectIoRegisters() : DirectIoRegisters(&ioperm) {}
#else
DirectIoRegisters::DirectIoRegisters() : DirectIoRegisters(&NoPortIo) {}
#endif

DirectIoRegisters::DirectIoRegisters(PermissionCall askPermission) : askPermission_(askPermission) {}

std::string DirectIoRegisters::Describe() const {
  if (grantedPair_ == 0) return {};
  return "I/O ports " + RangeText(grantedPair_) + ", reached directly";
}

bool DirectIoRegisters::Granted(uint16_t address) const {
  // Both bytes a 16-bit access touches must lie in the granted range.
  return grantedPair_ != 0 && address >= grantedPair_ && address + 1u < grantedPair_ + kPairSpan;
}

std::string DirectIoRegisters::Claim(uint16_t dataPort) {
#if LUMIGRAB_HAS_PORT_IO
  // Give back the other pair's right: the program only keeps what it uses.
  if (grantedPair_ != 0 && grantedPair_ != dataPort) askPermission_(grantedPair_, kPairSpan, 0);
  grantedPair_ = 0;
  const std::string range = RangeText(dataPort);
  if (askPermission_(dataPort, kPairSpan, 1) != 0) {
    const int error = errno;
    if (error == EPERM)
      return "direct access to I/O ports " + range +
             " was refused; run as root or grant CAP_SYS_RAWIO";
    // Virtual machines and containers often have no port I/O at all.
    if (error == ENOSYS) return "this system does not allow direct port access (I/O ports " + range + ")";
    return "direct access to I/O ports " + range + " failed: " + std::strerror(error);
  }
  grantedPair_ = dataPort;
  return {};
#else
  (void)dataPort;
  (void)askPermission_;
  grantedPair_ = 0;
  return "direct port I/O needs an x86 processor";
#endif
}

uint16_t DirectIoRegisters::Read(uint16_t address) {
#if LUMIGRAB_HAS_PORT_IO
  // Never run a port instruction without the right: it would kill the process.
  if (Granted(address)) return inw(address);
#else
  (void)address;
#endif
  return 0xFFFF;
}

void DirectIoRegisters::Write(uint16_t address, uint16_t value) {
#if LUMIGRAB_HAS_PORT_IO
  if (Granted(address)) outw(value, address);
#else
  (void)address;
  (void)value;
#endif
}

}  // namespace lumigrab
