// The fake libusb's hotplug events: a context with a callback registered
// looks at each far end's device each time its events are handled, and tells
// its callbacks what changed since the last look (a device plugged in, one
// pulled out, or one pulled out and plugged in again under a new number), as
// the kernel's events would. A test plugs and unplugs with FakeUsbFarEnd's
// PlugIn() and Unplug(); the program's own event handling delivers them.
#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/fakeusb/FakeUsbClient.h"

namespace {

struct Callback {
  libusb_context* context;
  int handle;
  int events;
  int vendor;
  int product;
  libusb_hotplug_callback_fn call;
  void* user;
};

// What a context saw of one far end at its last look. The devices handed to
// callbacks live here, one for the device there and one for the device that
// left.
struct Seen {
  bool present = false;
  libusb_device device;
  libusb_device gone;
};
using Watch = std::array<Seen, fake_usb::kSlots>;

std::mutex mutex;
std::vector<Callback> callbacks;
std::map<libusb_context*, Watch> watches;
int nextHandle = 1;

bool Matches(const Callback& callback, const libusb_device& device, libusb_hotplug_event event) {
  return (callback.events & event) != 0 &&
         (callback.vendor == LIBUSB_HOTPLUG_MATCH_ANY || callback.vendor == device.vendor) &&
         (callback.product == LIBUSB_HOTPLUG_MATCH_ANY || callback.product == device.product);
}

bool SameDevice(const libusb_device& a, const libusb_device& b) {
  return a.vendor == b.vendor && a.product == b.product && a.address == b.address && a.slot == b.slot;
}

struct Delivery {
  Callback callback;
  libusb_device* device;
  libusb_hotplug_event event;
};

void Fire(const std::vector<Delivery>& deliveries) {
  for (const Delivery& delivery : deliveries)
    delivery.callback.call(delivery.callback.context, delivery.device, delivery.event, delivery.callback.user);
}

// Holding mutex: the callbacks of context that take event for device.
void Collect(libusb_context* context, libusb_device* device, libusb_hotplug_event event,
             std::vector<Delivery>& out) {
  for (const Callback& callback : callbacks)
    if (callback.context == context && Matches(callback, *device, event)) out.push_back({callback, device, event});
}

bool Watched(libusb_context* context) {
  return std::any_of(callbacks.begin(), callbacks.end(),
                     [&](const Callback& callback) { return callback.context == context; });
}

}  // namespace

namespace fake_usb {

bool HandleHotplug(libusb_context* context, int limitMs) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!Watched(context)) return false;
  }
  std::array<libusb_device, kSlots> now;
  std::array<bool, kSlots> present{};
  for (int i = 0; i < kSlots; ++i) present[i] = ProbeInto(i + 1, now[i]);
  std::vector<Delivery> deliveries;
  {
    std::lock_guard<std::mutex> lock(mutex);
    for (int i = 0; i < kSlots; ++i) {
      Seen& seen = watches[context][i];
      const bool changed = seen.present && present[i] && !SameDevice(seen.device, now[i]);
      if (seen.present && (!present[i] || changed)) {
        seen.gone = seen.device;
        Collect(context, &seen.gone, LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT, deliveries);
      }
      if (present[i] && (!seen.present || changed)) {
        seen.device = now[i];
        Collect(context, &seen.device, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED, deliveries);
      }
      seen.present = present[i];
    }
  }
  Fire(deliveries);
  // The next look comes soon; a handler asked to wait longer returns early,
  // as libusb's may.
  std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(limitMs, 0, 10)));
  return true;
}

}  // namespace fake_usb

extern "C" {

int libusb_has_capability(uint32_t capability) {
  return capability == LIBUSB_CAP_HAS_CAPABILITY || capability == LIBUSB_CAP_HAS_HOTPLUG;
}

int libusb_hotplug_register_callback(libusb_context* context, int events, int flags, int vendor, int product,
                                     int, libusb_hotplug_callback_fn call, void* user,
                                     libusb_hotplug_callback_handle* handle) {
  if (!call) return LIBUSB_ERROR_INVALID_PARAM;
  std::array<libusb_device, fake_usb::kSlots> now;
  std::array<bool, fake_usb::kSlots> present{};
  for (int i = 0; i < fake_usb::kSlots; ++i) present[i] = fake_usb::ProbeInto(i + 1, now[i]);
  Callback callback{context, 0, events, vendor, product, call, user};
  std::vector<Delivery> deliveries;
  {
    std::lock_guard<std::mutex> lock(mutex);
    callback.handle = nextHandle++;
    callbacks.push_back(callback);
    // The look from which changes are told.
    Watch& watch = watches[context];
    for (int i = 0; i < fake_usb::kSlots; ++i) {
      watch[i].present = present[i];
      if (present[i]) watch[i].device = now[i];
      if (present[i] && (flags & LIBUSB_HOTPLUG_ENUMERATE) &&
          Matches(callback, watch[i].device, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED))
        deliveries.push_back({callback, &watch[i].device, LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED});
    }
    // Those there already are told in the order they were plugged in, as
    // libusb lists them.
    std::sort(deliveries.begin(), deliveries.end(),
              [](const Delivery& a, const Delivery& b) { return a.device->address < b.device->address; });
  }
  if (handle) *handle = callback.handle;
  Fire(deliveries);
  return LIBUSB_SUCCESS;
}

void libusb_hotplug_deregister_callback(libusb_context* context, libusb_hotplug_callback_handle handle) {
  std::lock_guard<std::mutex> lock(mutex);
  std::erase_if(callbacks, [&](const Callback& callback) {
    return callback.context == context && callback.handle == handle;
  });
  // The context's last look stays: its handler may still be handing that
  // device to a callback on another thread.
}

// Each handling of events returns within a few milliseconds here, so there
// is nothing to wake.
void libusb_interrupt_event_handler(libusb_context*) {}

}  // extern "C"
