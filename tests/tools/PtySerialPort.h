// What the preloaded fixtures share to let a pseudo-terminal pass for a
// serial port: the real ioctl() behind theirs, the serial port's own requests
// a terminal refuses, the answer to the port probe (a plain 16550), and what
// their ioctl() does, given their own answer to the modem lines.
#pragma once

#include <dlfcn.h>
#include <unistd.h>
#include <linux/serial.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

namespace lumigrab {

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

// Every request goes to the kernel first; only a serial port's request that
// it refuses on a terminal is answered here: the probe as a plain 16550, the
// modem lines by answerModemLines (0, or -1 with errno set).
inline int PtySerialIoctl(int fd, unsigned long request, void* argument,
                          int (*answerModemLines)(unsigned long request, void* argument)) {
  const int result = RealIoctl()(fd, request, argument);
  if (result == 0 || errno != ENOTTY || !IsSerialRequest(request) || !isatty(fd)) return result;
  errno = 0;
  if (request != TIOCGSERIAL) return answerModemLines(request, argument);
  AnswerSerialProbe(argument);
  return 0;
}

}  // namespace lumigrab
