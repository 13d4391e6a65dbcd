#include "device/CableListener.h"

#include <sched.h>

#include <thread>
#include <utility>
#include <vector>

#include "device/Ti92Link.h"

namespace {

// While nothing is under way a look at the lines this often is plenty: the
// PC waits far longer than this for the answer to its first bit.
constexpr std::chrono::microseconds kIdlePoll{200};

}  // namespace

CableListener::Outcome CableListener::ListenUntil(Clock::time_point until,
                                                  const std::atomic<bool>& stop) {
  Ti92Link link;  // time-outs are measured on the clock here, not in steps
  // Listen from the first look on: a PC starts a byte only after letting its
  // lines go and seeing them idle, so a line it holds now is its first bit,
  // sent while this end was busy with something else. (A line the PC left
  // low after giving up in the middle of a transfer would be taken for a bit
  // too; the time-out below ends that exchange.)
  link.Step(true, true);
  std::vector<uint8_t> reply;
  uint8_t held = 0;
  cable_.SetDeviceHeld(held);
  auto lastTransition = Clock::now();
  auto idleSince = lastTransition;
  bool wasLate = false;
  Outcome outcome = Outcome::kQuiet;

  for (;;) {
    if (stop.load(std::memory_order_relaxed)) {
      outcome = Outcome::kStopped;
      break;
    }
    const CableLines lines = cable_.Lines();
    const uint8_t next = link.Step(lines.aHigh, lines.bHigh);
    for (const uint8_t byte : link.TakeReceived()) {
      const std::vector<uint8_t> answer = responder_.Take(byte);
      reply.insert(reply.end(), answer.begin(), answer.end());
    }
    const auto now = Clock::now();
    if (next != held) {
      held = next;
      cable_.SetDeviceHeld(held);
      lastTransition = now;
      wasLate = false;
      continue;
    }
    const bool linesIdle = lines.aHigh && lines.bHigh && held == 0;
    if (!linesIdle) idleSince = now;
    const bool talking = link.Busy() || link.Receiving();
    if (!reply.empty() && !talking && now - idleSince >= kTurnaround) {
      link.Send(std::exchange(reply, {}));
      lastTransition = now;
      continue;
    }
    if (!talking && reply.empty() && !responder_.InExchange()) {
      // Nothing under way: the PC's next move may be a while coming.
      if (now >= until) break;
      lastTransition = now;
      wasLate = false;
      std::this_thread::sleep_for(kIdlePoll);
      continue;
    }
    // Late only counts once the lines were looked at again after being late:
    // time this process spent not running is no silence of the PC's.
    const bool late = now - lastTransition > transitionTimeout_;
    if (late && wasLate) {
      ++timeOuts_;
      link.Abort();
      responder_.GiveUp();
      reply.clear();
      held = 0;
      cable_.SetDeviceHeld(held);
      lastTransition = now;
      wasLate = false;
      continue;
    }
    wasLate = late;
    sched_yield();
  }
  link.Abort();
  cable_.SetDeviceHeld(0);
  return outcome;
}
