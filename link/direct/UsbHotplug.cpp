#include "link/direct/UsbHotplug.h"

#include <libusb-1.0/libusb.h>

#include <utility>

namespace lumigrab {

UsbHotplugWatcher::UsbHotplugWatcher(Listener listener) : listener_(std::move(listener)) {}

UsbHotplugWatcher::~UsbHotplugWatcher() { Stop(); }

std::string UsbHotplugWatcher::Start(std::vector<FoundUsbDevice>& present) {
  if (context_) return {};
  if (libusb_init(&context_) != 0) {
    context_ = nullptr;
    return "libusb could not be started";
  }
  if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
    Stop();
    return "libusb cannot tell of USB devices plugged in on this system";
  }
  // ENUMERATE reports those already there from inside the registration, on
  // this thread, before the event thread exists.
  present_ = &present;
  const int code = libusb_hotplug_register_callback(
      context_, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, LIBUSB_HOTPLUG_ENUMERATE,
      kTiUsbVendor, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
      [](libusb_context* context, libusb_device* device, libusb_hotplug_event event, void* self) {
        return Event(context, device, static_cast<int>(event), self);
      },
      this, &callback_);
  present_ = nullptr;
  if (code != LIBUSB_SUCCESS) {
    Stop();
    return std::string("libusb cannot watch the USB bus: ") + libusb_error_name(code);
  }
  registered_ = true;
  thread_ = std::thread([this] {
    // A second at a time, so that a stop is seen even where the wake-up
    // below does not reach a handler that is just starting.
    while (!stopping_) {
      timeval limit{1, 0};
      libusb_handle_events_timeout_completed(context_, &limit, nullptr);
    }
  });
  return {};
}

void UsbHotplugWatcher::Stop() {
  stopping_ = true;
  if (registered_) {
    // Deregistering wakes the event handler, and so does the interruption.
    libusb_hotplug_deregister_callback(context_, callback_);
    registered_ = false;
  }
  if (context_) libusb_interrupt_event_handler(context_);
  if (thread_.joinable()) thread_.join();
  if (context_) libusb_exit(context_);
  context_ = nullptr;
}

int UsbHotplugWatcher::Event(libusb_context*, libusb_device* device, int event, void* self) {
  static_cast<UsbHotplugWatcher*>(self)->Handle(device, event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
  return 0;  // stay registered
}

void UsbHotplugWatcher::Handle(libusb_device* device, bool arrived) {
  // The descriptor is kept by libusb, so it reads even for a device that left.
  libusb_device_descriptor descriptor{};
  if (libusb_get_device_descriptor(device, &descriptor) != 0) return;
  FoundUsbDevice found;
  if (!UsbLinkTypeOf(descriptor.idVendor, descriptor.idProduct, found.type)) return;
  found.vendor = descriptor.idVendor;
  found.product = descriptor.idProduct;
  found.release = descriptor.bcdDevice;
  found.bus = libusb_get_bus_number(device);
  found.address = libusb_get_device_address(device);
  // A device that left is known by its place; its name no longer matters.
  if (arrived)
    found.name = found.type == UsbLinkType::kCable
                     ? "SilverLink"
                     : UsbCalculatorName(found.product, found.release, ListedProductString(found.bus, found.address));
  if (present_) {
    if (arrived) present_->push_back(std::move(found));
    return;
  }
  if (listener_) listener_(found, arrived);
}

}  // namespace lumigrab
