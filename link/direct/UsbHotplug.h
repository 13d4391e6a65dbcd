// Watches the USB bus for the SilverLink and the calculators on their own
// USB port coming and going, through libusb's hotplug events: the window
// lists each as it is plugged in and drops it when it is pulled out. The
// events are handled on a thread of the watcher's own, on a libusb context
// of its own, so nothing else that uses libusb is disturbed; it only reads
// what the system says of a device and never opens one.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "link/direct/UsbDeviceNames.h"

struct libusb_context;
struct libusb_device;

namespace lumigrab {

class UsbHotplugWatcher {
 public:
  // Called on the watcher's thread for each device plugged in (arrived) or
  // pulled out after Start.
  using Listener = std::function<void(const FoundUsbDevice& device, bool arrived)>;

  explicit UsbHotplugWatcher(Listener listener);
  ~UsbHotplugWatcher();
  UsbHotplugWatcher(const UsbHotplugWatcher&) = delete;
  UsbHotplugWatcher& operator=(const UsbHotplugWatcher&) = delete;

  // Starts watching. The devices plugged in already come back in `present`
  // (on the caller's thread, not through the listener); those plugged in or
  // pulled out from now on reach the listener. Empty when watching, else
  // why not (no libusb, or one that cannot tell of plugging here).
  std::string Start(std::vector<FoundUsbDevice>& present);
  bool Watching() const { return thread_.joinable(); }

 private:
  static int Event(libusb_context* context, libusb_device* device, int event, void* self);
  void Handle(libusb_device* device, bool arrived);
  void Stop();

  Listener listener_;
  libusb_context* context_ = nullptr;
  int callback_ = 0;
  bool registered_ = false;
  // Where the devices found while registering go; null once the thread runs.
  std::vector<FoundUsbDevice>* present_ = nullptr;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace lumigrab
