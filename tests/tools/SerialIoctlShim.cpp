// Preloaded into a program under test, this lets a pseudo-terminal pass for
// a serial port: where the kernel refuses the serial port's own requests on
// a terminal (its settings and its modem lines), the answer is a plain 16550
// port with every line up. Everything else goes to the real ioctl().
#include <cstdarg>
#include <cstring>

#include "tests/tools/PtySerialPort.h"

namespace lumigrab {

namespace {

int AnswerEveryLineUp(unsigned long request, void* argument) {
  if (request == TIOCMGET) {
    const int lines = TIOCM_CTS | TIOCM_DSR | TIOCM_CD;
    std::memcpy(argument, &lines, sizeof lines);
  }
  return 0;
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
  va_list rest;
  va_start(rest, request);
  void* argument = va_arg(rest, void*);
  va_end(rest);
  return PtySerialIoctl(fd, request, argument, AnswerEveryLineUp);
}

}  // namespace lumigrab
