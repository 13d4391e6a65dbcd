#include "calculator/CableDevice.h"

#include <algorithm>
#include <thread>

#include "calculator/CalculatorEnd.h"

namespace {

using Clock = std::chrono::steady_clock;

// A PC that is running answers within a few of its accesses: spinning this
// long catches that, and a PC that lost its processor for a moment, without
// a sleep and a wake-up. A wake-up can take milliseconds when the processor
// it lands on has gone idle, and the PC counts its polls meanwhile.
constexpr auto kSpinTime = std::chrono::milliseconds(1);
// Going on to the next bit takes a step that changes nothing before a line
// is taken: never sleep before stepping twice on the same lines.
constexpr int kStepsBeforeSleep = 2;
// The longest sleep before stop is looked at again.
constexpr auto kLongestSleep = std::chrono::milliseconds(50);
// After giving up, both lines stay released this long before Send returns,
// as while a calculator shows its error: a PC waiting for the line to go
// quiet sees it, even if the next transfer follows at once.
constexpr auto kQuietAfterGivingUp = std::chrono::milliseconds(100);

}  // namespace

CableDevice::Result CableDevice::Send(const std::vector<uint8_t>& bytes,
                                      const std::atomic<bool>& stop) {
  CalculatorEnd link;  // time-outs are measured on the clock here, not in steps
  link.Send(bytes);
  uint8_t held = 0;
  cable_.SetDeviceHeld(held);
  auto lastTransition = Clock::now();
  int transitions = 0;
  bool wasLate = false;
  int quietSteps = 0;  // steps since the cable or our lines last changed
  auto quietSince = lastTransition;
  uint32_t lastSeen = cable_.Word().raw;
  Result result{Outcome::kSent, bytes.size(), {}};

  while (link.Busy()) {
    if (stop.load(std::memory_order_relaxed)) {
      result = {Outcome::kStopped, link.BytesSent(), {}};
      break;
    }
    const CableWord seen = cable_.Word();
    if (cable_.Lost()) {
      result = {Outcome::kCableLost, link.BytesSent(), {}};
      break;
    }
    if (seen.raw != lastSeen) {
      lastSeen = seen.raw;
      quietSteps = 0;
    }
    const LineLevels lines = seen.Lines();
    const uint8_t next = link.Step(lines.aHigh, lines.bHigh);
    const auto now = Clock::now();
    // Every step of the handshake changes the held lines: taking a line for
    // a bit, or letting it go on the PC's answer.
    if (next != held) {
      held = next;
      cable_.SetDeviceHeld(held);
      lastTransition = now;
      ++transitions;
      wasLate = false;
      quietSteps = 0;
      continue;
    }
    // Only the first line taken waits for the PC's first answer.
    const auto timeout = transitions <= 1 ? firstAnswerTimeout_ : transitionTimeout_;
    // Late only counts once the lines were looked at again after being late:
    // time this process spent not running is no silence of the PC's.
    const bool late = link.Busy() && now - lastTransition > timeout;
    if (late && wasLate) {
      result = {Outcome::kTimedOut, link.BytesSent(), timeout};
      break;
    }
    wasLate = late;
    if (quietSteps++ == 0) quietSince = now;
    if (quietSteps < kStepsBeforeSleep || now - quietSince < kSpinTime) continue;
    // Nothing to do until the PC moves: sleep until it changes the cable,
    // and no longer than until this wait would time out.
    const auto left = lastTransition + timeout - now;
    cable_.WaitForChange(seen, std::clamp<Clock::duration>(left, std::chrono::milliseconds(1),
                                                           kLongestSleep));
  }
  link.Abort();
  cable_.SetDeviceHeld(0);
  if (result.outcome == Outcome::kTimedOut) {
    const auto until = Clock::now() + kQuietAfterGivingUp;
    while (Clock::now() < until && !stop.load(std::memory_order_relaxed))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return result;
}
