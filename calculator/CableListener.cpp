#include "calculator/CableListener.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "calculator/CalculatorEnd.h"

namespace {

// As when sending: a PC that is running answers within a few of its
// accesses, so spin this long (and at least two steps) before sleeping until
// it changes the cable, and never sleep longer than this before looking at
// stop again.
constexpr auto kSpinTime = std::chrono::milliseconds(1);
constexpr int kStepsBeforeSleep = 2;
constexpr auto kLongestSleep = std::chrono::milliseconds(50);

}  // namespace

CableListener::Outcome CableListener::ListenUntil(Clock::time_point until,
                                                  const std::atomic<bool>& stop) {
  CalculatorEnd link;  // time-outs are measured on the clock here, not in steps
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
  int quietSteps = 0;  // steps since the cable or our lines last changed
  auto quietSince = lastTransition;
  uint32_t lastSeen = cable_.Word().raw;
  Outcome outcome = Outcome::kQuiet;

  for (;;) {
    if (stop.load(std::memory_order_relaxed)) {
      outcome = Outcome::kStopped;
      break;
    }
    const CableWord seen = cable_.Word();
    if (cable_.Lost()) {
      outcome = Outcome::kCableLost;
      break;
    }
    if (seen.raw != lastSeen) {
      lastSeen = seen.raw;
      quietSteps = 0;
    }
    const LineLevels lines = seen.Lines();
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
      quietSteps = 0;
      continue;
    }
    if (!(lines.aHigh && lines.bHigh && held == 0)) idleSince = now;
    const bool talking = link.Busy() || link.Receiving();
    const bool answerDue = !reply.empty() && !talking;
    if (answerDue && now - idleSince >= kTurnaround) {
      link.Send(std::exchange(reply, {}));
      lastTransition = now;
      quietSteps = 0;
      continue;
    }
    if (!talking && reply.empty() && !responder_.InExchange()) {
      // Nothing under way: the PC's next move may be a while coming.
      if (now >= until) break;
      lastTransition = now;
      wasLate = false;
      cable_.WaitForChange(seen, std::clamp<Clock::duration>(until - now, {}, kLongestSleep));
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
      quietSteps = 0;
      continue;
    }
    wasLate = late;
    if (quietSteps++ == 0) quietSince = now;
    if (quietSteps < kStepsBeforeSleep || now - quietSince < kSpinTime) continue;
    // Sleep until the PC changes the cable, no longer than until this wait
    // would time out, or an answer waiting for idle lines is due.
    Clock::duration sleep = lastTransition + transitionTimeout_ - now;
    if (answerDue) sleep = std::min(sleep, idleSince + kTurnaround - now);
    cable_.WaitForChange(seen, std::clamp<Clock::duration>(sleep, std::chrono::microseconds(100),
                                                           kLongestSleep));
  }
  link.Abort();
  cable_.SetDeviceHeld(0);
  return outcome;
}
