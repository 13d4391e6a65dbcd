#include "link/cable/CableProblems.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "link/NodeAccess.h"

namespace lumigrab {

namespace {

namespace fs = std::filesystem;

std::string FirstWord(const fs::path& file) {
  std::ifstream in(file);
  std::string word;
  in >> word;
  return word;
}

// The cable library's error numbers that have a cause worth naming. Its
// installed header (/usr/include/tilp2/ticables.h) defines only a few of them
// (ERROR_READ_TIMEOUT 4, ERROR_WRITE_TIMEOUT 6), so these are the numbers
// libticables2 1.3.6 (Debian 12: 1.3.6~git20221211) answers with.
enum LibraryError {
  kGrayOpen = 35,
  kGrayIoctl = 36,
  kUsbOpen = 37,
  kUsbClaim = 38,
  kNoSerialPort = 43,
  kNoUsbDevices = 45,
  kTtyOpen = 46,
  kTtyIoctl = 47,
  kNoCable = 50,
};

}  // namespace

std::string PrepareSerialPort(const std::string& device) {
  // Non-blocking: a serial port without carrier would otherwise hold the open.
  const int fd = open(device.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    switch (error) {
      case ENOENT:
        return device + " does not exist (is the cable, or its USB adapter, plugged in?)";
      case EACCES:
      case EPERM:
        return PermissionProblem(device, ReadNodeAccess(device));
      case ENXIO:
      case ENODEV:
        return "no serial port behind " + device + " (" + std::strerror(error) + ")";
      case EBUSY:
        return device + " is in use by another program";
      default:
        return "cannot open " + device + ": " + std::strerror(error);
    }
  }
  termios settings{};
  if (!isatty(fd) || tcgetattr(fd, &settings) != 0) {
    close(fd);
    return device + " is not a serial port";
  }
  // A terminal that is no serial port (a console, a pseudo-terminal) lacks
  // the serial port's own settings, and the library refuses it, in its own
  // words, before it would wait for a carrier. Such a terminal is left
  // exactly as it was: a setting changed here would outlast the refusal.
  serial_struct serial{};
  const bool serialPort = ioctl(fd, TIOCGSERIAL, &serial) == 0;
  if (serialPort && (settings.c_cflag & CLOCAL) == 0) {
    settings.c_cflag |= CLOCAL;
    tcsetattr(fd, TCSANOW, &settings);
  }
  close(fd);
  return {};
}

UsbPaths SystemUsbPaths() {
  using RootCall = const char* (*)();
  const auto fakeRoot = reinterpret_cast<RootCall>(dlsym(RTLD_DEFAULT, "LumigrabFakeUsbRoot"));
  const char* root = fakeRoot ? fakeRoot() : nullptr;
  if (!root) return {};
  return {std::string(root) + "/sys", std::string(root) + "/dev"};
}

std::string UsbCableProblem(const UsbPaths& paths) { return UsbCableProblem(kSilverLinkUsb, paths); }

namespace {

int NumberIn(const fs::path& file) { return std::atoi(FirstWord(file).c_str()); }

// The device's folder under sys/bus/usb/devices (the one at place, where
// one is given); empty when it is not listed.
fs::path FindUsbDevice(const UsbDevice& device, const UsbPaths& paths, UsbPlace place) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path(paths.sysRoot) / "bus/usb/devices", error))
    if (FirstWord(entry.path() / "idVendor") == device.vendor &&
        FirstWord(entry.path() / "idProduct") == device.product &&
        (!place.Given() ||
         (NumberIn(entry.path() / "busnum") == place.bus && NumberIn(entry.path() / "devnum") == place.address)))
      return entry.path();
  return {};
}

}  // namespace

bool UsbDeviceListed(const UsbDevice& device, const UsbPaths& paths, UsbPlace place) {
  return !FindUsbDevice(device, paths, place).empty();
}

std::string UsbCableProblem(const UsbDevice& device, const UsbPaths& paths, UsbPlace place) {
  const fs::path dir = FindUsbDevice(device, paths, place);
  if (dir.empty() && place.Given())
    return std::string(device.called) + " is no longer plugged in (no USB device " + device.vendor + ":" +
           device.product + " at " + place.Text() + ")";
  if (dir.empty())
    return std::string("no ") + device.name + " is plugged in (no USB device " + device.vendor + ":" +
           device.product + ")";
  char busAndDevice[16];
  std::snprintf(busAndDevice, sizeof busAndDevice, "%03d/%03d", NumberIn(dir / "busnum"), NumberIn(dir / "devnum"));
  const std::string node = (fs::path(paths.devRoot) / "bus/usb" / busAndDevice).string();
  if (access(node.c_str(), R_OK | W_OK) == 0) return {};
  std::error_code error;
  if (!fs::exists(node, error))
    return std::string(device.called) + " is plugged in but its USB node " + node +
           " is missing (is udev running?)";
  const NodeAccess nodeAccess = ReadNodeAccess(node);
  std::string text = "no permission to open " + std::string(device.called) + "'s USB node " + node;
  if (!nodeAccess.mode.empty())
    text += " (" + nodeAccess.mode + " " + nodeAccess.owner + " " + nodeAccess.group + ")";
  return text + "; install the udev rule for " + device.called + " (see the README), then plug it in again";
}

std::string LibraryOpenProblem(int code, const std::string& message, const std::string& device,
                               const std::string& usbPort) {
  switch (code) {
    case kUsbOpen:
      return usbPort + " could not be opened (unplugged, or no permission for its node)";
    case kUsbClaim:
      return usbPort + " is in use by another program";
    case kNoUsbDevices:
      return "this system shows no USB devices (/dev/bus/usb is missing)";
    case kNoCable:
      return "no cable found";
    case kNoSerialPort:
    case kGrayOpen:
    case kTtyOpen:
      return device + " is not a serial port the cable library can use";
    case kGrayIoctl:
    case kTtyIoctl:
      return device + " does not offer the modem-line controls the cable needs";
    default:
      break;
  }
  // The library's own first line, without its "Msg: " label.
  std::string text = message.substr(0, message.find('\n'));
  if (text.rfind("Msg: ", 0) == 0) text.erase(0, 5);
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.pop_back();
  if (text.empty()) text = "the cable library could not open the cable";
  return text + " (error " + std::to_string(code) + ")";
}

}  // namespace lumigrab
