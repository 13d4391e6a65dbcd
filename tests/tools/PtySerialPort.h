// What the preloaded fixtures share to let a pseudo-terminal pass for a
// serial port: the real ioctl() behind theirs, the serial port's own requests
// a terminal refuses, and the answer to the port probe (a plain 16550).
#pragma once

#include <dlfcn.h>
#include <linux/serial.h>
#include <sys/ioctl.h>

#include <cstring>

using IoctlCall = int (*)(int, unsigned long, void*);

inline IoctlCall RealIoctl() {
  static const IoctlCall real = reinterpret_cast<IoctlCall>(dlsym(RTLD_NEXT, "ioctl"));
  return real;
}

inline bool IsModemLineRequest(unsigned long request) {
  return request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC;
}

inline bool IsSerialRequest(unsigned long request) {
  return request == TIOCGSERIAL || IsModemLineRequest(request);
}

inline void AnswerSerialProbe(void* argument) {
  serial_struct info;
  std::memset(&info, 0, sizeof info);
  info.type = PORT_16550A;
  info.baud_base = 115200;
  std::memcpy(argument, &info, sizeof info);
}
