// The fixture's folder that every fake USB device alive in a test shares
// (tests/support/FakeUsbFarEnd.h): made by the first, named to the fake
// libusb through LUMIGRAB_FAKE_USB, and removed with the last. It gives each
// device its slot (its socket and its place under sys/), and, as the system
// does, each device plugged in the next device number on the bus, so two
// devices never share one and a device plugged back in gets a new one.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "tests/support/fakeusb/FakeUsbWire.h"

namespace lumigrab {

class FakeUsbBus {
 public:
  // The bus the devices alive share, made when there is none.
  static std::shared_ptr<FakeUsbBus> Join() {
    std::lock_guard<std::mutex> lock(JoinMutex());
    std::shared_ptr<FakeUsbBus> bus = Current().lock();
    if (!bus) {
      bus.reset(new FakeUsbBus);
      Current() = bus;
    }
    return bus;
  }

  ~FakeUsbBus() {
    unsetenv(fake_usb::kFolderVariable);
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
  }
  FakeUsbBus(const FakeUsbBus&) = delete;
  FakeUsbBus& operator=(const FakeUsbBus&) = delete;

  const std::string& Folder() const { return folder_; }

  // The lowest slot no device holds, and its giving back.
  int TakeSlot() {
    std::lock_guard<std::mutex> lock(mutex_);
    int slot = 1;
    while (slots_.count(slot)) ++slot;
    slots_.insert(slot);
    return slot;
  }
  void FreeSlot(int slot) {
    std::lock_guard<std::mutex> lock(mutex_);
    slots_.erase(slot);
  }
  // The device number the next device plugged in gets (2 for the first).
  int NextDeviceNumber() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ++lastDeviceNumber_;
  }

  // The device in slot as the system lists it, with its descriptors' words
  // (idVendor, ...) and its device number, and its node, open to everyone.
  template <class Put>
  void WriteDevice(int slot, int deviceNumber, Put putDescriptors) {
    namespace fs = std::filesystem;
    const fs::path device = SysPath(slot);
    fs::create_directories(device);
    const auto put = [&](const char* name, const std::string& value) { std::ofstream(device / name) << value << "\n"; };
    putDescriptors(put);
    put("busnum", "1");
    put("devnum", std::to_string(deviceNumber));
    const fs::path node = NodePath(deviceNumber);
    fs::create_directories(node.parent_path());
    std::ofstream{node};
    fs::permissions(node, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  }
  // The device in slot no longer listed, nor its node there.
  void RemoveDevice(int slot, int deviceNumber) {
    std::error_code error;
    std::filesystem::remove_all(SysPath(slot), error);
    std::filesystem::remove(NodePath(deviceNumber), error);
  }
  std::string SocketPath(int slot) const { return folder_ + "/" + fake_usb::SocketName(slot); }

 private:
  FakeUsbBus() {
    char pattern[] = "/tmp/fakeusb.XXXXXX";
    folder_ = mkdtemp(pattern);
    setenv(fake_usb::kFolderVariable, folder_.c_str(), 1);
  }

  static std::weak_ptr<FakeUsbBus>& Current() {
    static std::weak_ptr<FakeUsbBus> current;
    return current;
  }
  static std::mutex& JoinMutex() {
    static std::mutex mutex;
    return mutex;
  }

  std::filesystem::path SysPath(int slot) const {
    return std::filesystem::path(folder_) / "sys/bus/usb/devices" / fake_usb::SysName(slot);
  }
  std::filesystem::path NodePath(int deviceNumber) const {
    char number[8];
    std::snprintf(number, sizeof number, "%03d", deviceNumber);
    return std::filesystem::path(folder_) / "dev/bus/usb/001" / number;
  }

  std::string folder_;
  std::mutex mutex_;
  std::set<int> slots_;
  int lastDeviceNumber_ = 1;
};

}  // namespace lumigrab
