// Preloaded into a program under test, this lets a pseudo-terminal pass for
// a serial port: where the kernel refuses the serial port's own requests on
// a terminal (its settings and its modem lines), the answer is a plain 16550
// port with every line up. Everything else goes to the real ioctl().
#include <dlfcn.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>

namespace {

using IoctlCall = int (*)(int, unsigned long, void*);

bool IsSerialRequest(unsigned long request) {
  return request == TIOCGSERIAL || request == TIOCMGET || request == TIOCMSET ||
         request == TIOCMBIS || request == TIOCMBIC;
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) {
  va_list rest;
  va_start(rest, request);
  void* argument = va_arg(rest, void*);
  va_end(rest);
  static const IoctlCall real = reinterpret_cast<IoctlCall>(dlsym(RTLD_NEXT, "ioctl"));
  const int result = real(fd, request, argument);
  if (result == 0 || errno != ENOTTY || !IsSerialRequest(request) || !isatty(fd)) return result;
  if (request == TIOCGSERIAL) {
    serial_struct info;
    std::memset(&info, 0, sizeof info);
    info.type = PORT_16550A;
    info.baud_base = 115200;
    std::memcpy(argument, &info, sizeof info);
  } else if (request == TIOCMGET) {
    const int lines = TIOCM_CTS | TIOCM_DSR | TIOCM_CD;
    std::memcpy(argument, &lines, sizeof lines);
  }
  errno = 0;
  return 0;
}
