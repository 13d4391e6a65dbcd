#include "device/CableDevice.h"

#include <sched.h>

#include "device/Ti92Link.h"

static_assert(kHoldA == kCableHoldA && kHoldB == kCableHoldB,
              "the cable's byte 9 carries the model's held lines as they are");

CableDevice::Result CableDevice::Send(const std::vector<uint8_t>& bytes,
                                      const std::atomic<bool>& stop) {
  using Clock = std::chrono::steady_clock;
  Ti92Link link;  // time-outs are measured on the clock here, not in steps
  link.Send(bytes);
  uint8_t held = 0;
  cable_.SetDeviceHeld(held);
  auto lastTransition = Clock::now();
  bool wasLate = false;
  Result result{Outcome::kSent, bytes.size()};

  while (link.Busy()) {
    if (stop.load(std::memory_order_relaxed)) {
      result = {Outcome::kStopped, link.BytesSent()};
      break;
    }
    const CableLines lines = cable_.Lines();
    const uint8_t next = link.Step(lines.aHigh, lines.bHigh);
    const auto now = Clock::now();
    // Every step of the handshake changes the held lines: taking a line for
    // a bit, or letting it go on the PC's answer.
    if (next != held) {
      held = next;
      cable_.SetDeviceHeld(held);
      lastTransition = now;
      wasLate = false;
      continue;
    }
    // Late only counts once the lines were looked at again after being late:
    // time this process spent not running is no silence of the PC's, and
    // going on to the next bit takes one step more before a line is taken.
    const bool late = link.Busy() && now - lastTransition > transitionTimeout_;
    if (late && wasLate) {
      result = {Outcome::kTimedOut, link.BytesSent()};
      break;
    }
    wasLate = late;
    // Nothing to do until the PC moves: let it run if it shares our processor.
    sched_yield();
  }
  link.Abort();
  cable_.SetDeviceHeld(0);
  return result;
}
