// The fake libusb's asynchronous transfers: they wait in a list until events
// are handled, and then run as one request each to the far end. A context
// that watches plugging handles its hotplug events instead
// (FakeUsbHotplug.cpp): the program watches on a context of its own.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <list>
#include <thread>

#include "tests/support/fakeusb/FakeUsbClient.h"

namespace {

using Clock = std::chrono::steady_clock;
using fake_usb::Transfer;

// One entry for each submitted transfer, in a single list shared by all contexts. Submitting
// appends, and each handling of events takes the front entry, runs it and either completes it or
// puts it back. Cancelling only sets the flag, so the callback still comes from a later handling.
struct Pending {
  libusb_transfer* transfer;
  Clock::time_point deadline;  // max(): none
  bool cancelled = false;
};
std::list<Pending> pending;

void Complete(libusb_transfer* transfer, libusb_transfer_status status) {
  transfer->status = status;
  // Read before the callback, which may free the transfer when the flag is not set.
  const bool freeIt = (transfer->flags & LIBUSB_TRANSFER_FREE_TRANSFER) != 0;
  if (transfer->callback) transfer->callback(transfer);
  if (freeIt) libusb_free_transfer(transfer);
}

// Runs what is pending for at most `limit`; completions call back.
void HandleFor(std::chrono::milliseconds limit) {
  if (pending.empty()) {
    std::this_thread::sleep_for(std::min(limit, std::chrono::milliseconds(10)));
    return;
  }
  Pending job = pending.front();
  // Off the list before it runs, so the callback can submit the same transfer again.
  pending.pop_front();
  libusb_transfer* transfer = job.transfer;
  if (job.cancelled) return Complete(transfer, LIBUSB_TRANSFER_CANCELLED);
  const auto now = Clock::now();
  auto wait = limit;
  if (job.deadline != Clock::time_point::max())
    wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(job.deadline - now));
  // A deadline 5 ms past gives -5, which as unsigned would be a huge wait, and 0 means forever to
  // the far end; 1 ms still lets the time-out below be reported.
  wait = std::max(wait, std::chrono::milliseconds(1));
  int done = 0;
  const int status = Transfer(transfer->dev_handle->device->slot, transfer->endpoint, transfer->buffer,
                              transfer->length, &done, static_cast<unsigned>(wait.count()));
  transfer->actual_length = done;
  if (status == 0) return Complete(transfer, LIBUSB_TRANSFER_COMPLETED);
  if (status == LIBUSB_ERROR_NO_DEVICE) return Complete(transfer, LIBUSB_TRANSFER_NO_DEVICE);
  if (status != LIBUSB_ERROR_TIMEOUT) return Complete(transfer, LIBUSB_TRANSFER_ERROR);
  if (Clock::now() >= job.deadline) return Complete(transfer, LIBUSB_TRANSFER_TIMED_OUT);
  // Only this handling's share of the time ran out: with a 1000 ms timeout and a 100 ms limit, the
  // transfer goes back to the front, ahead of later ones, with its deadline unchanged.
  pending.push_front(job);
}

}  // namespace

namespace fake_usb {

// No callback runs and nothing is freed: the transfers stay their owner's.
void DropPending(libusb_device_handle* handle) {
  pending.remove_if([&](const Pending& job) { return job.transfer->dev_handle == handle; });
}

}  // namespace fake_usb

extern "C" {

libusb_transfer* libusb_alloc_transfer(int isoPackets) {
  const size_t size = sizeof(libusb_transfer) + sizeof(libusb_iso_packet_descriptor) * static_cast<size_t>(isoPackets);
  return static_cast<libusb_transfer*>(std::calloc(1, size));
}

void libusb_free_transfer(libusb_transfer* transfer) {
  if (!transfer) return;
  // Otherwise a later handling would use freed memory.
  pending.remove_if([&](const Pending& job) { return job.transfer == transfer; });
  if (transfer->flags & LIBUSB_TRANSFER_FREE_BUFFER) std::free(transfer->buffer);
  std::free(transfer);
}

int libusb_submit_transfer(libusb_transfer* transfer) {
  // A local copy, so that the probe leaves the shared devices as they are.
  libusb_device look;
  if (!fake_usb::ProbeInto(transfer->dev_handle->device->slot, look)) return LIBUSB_ERROR_NO_DEVICE;
  // Counted from submission, so time spent queued behind other transfers uses up the timeout.
  const auto deadline = transfer->timeout == 0 ? Clock::time_point::max()
                                               : Clock::now() + std::chrono::milliseconds(transfer->timeout);
  pending.push_back({transfer, deadline});
  return 0;
}

int libusb_cancel_transfer(libusb_transfer* transfer) {
  for (Pending& job : pending)
    if (job.transfer == transfer) {
      job.cancelled = true;
      return 0;
    }
  return LIBUSB_ERROR_NOT_FOUND;
}

int libusb_handle_events_timeout(libusb_context* context, timeval* limit) {
  // Rounds down: 500 microseconds become 0 ms, raised to 1 for transfers below.
  const auto wait = std::chrono::milliseconds(limit->tv_sec * 1000 + limit->tv_usec / 1000);
  if (fake_usb::HandleHotplug(context, static_cast<int>(wait.count()))) return 0;
  HandleFor(std::max(wait, std::chrono::milliseconds(1)));
  return 0;
}

// The completion flag is ignored; the caller checks it between calls.
int libusb_handle_events_timeout_completed(libusb_context* context, timeval* limit, int*) {
  return libusb_handle_events_timeout(context, limit);
}

int libusb_handle_events(libusb_context* context) {
  if (fake_usb::HandleHotplug(context, 60000)) return 0;
  HandleFor(std::chrono::milliseconds(60000));
  return 0;
}

int libusb_handle_events_completed(libusb_context* context, int*) { return libusb_handle_events(context); }

}  // extern "C"
