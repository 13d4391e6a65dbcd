// The fake libusb's stand-ins for the file calls the cable library makes to
// look for the USB device nodes: under the fixture, /dev/bus/usb is the
// fixture's dev/bus/usb. The program's own USB check finds the fixture
// through LumigrabFakeUsbRoot(), which only this library defines.
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/support/fakeusb/FakeUsbWire.h"

namespace {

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

}  // extern "C"
