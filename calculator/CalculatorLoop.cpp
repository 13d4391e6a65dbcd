#include "calculator/CalculatorLoop.h"

#include <algorithm>
#include <thread>

#include "calculator/SimulatedCalculator.h"
#include "calculator/ScreenExchange.h"
#include "link/virtual/SpinOrSleep.h"

namespace lumigrab {

namespace {

using Clock = CalculatorLoop::Clock;

// Going on to the next bit takes a step that changes nothing before a line
// is taken: never sleep before stepping twice on the same lines.
constexpr int kStepsBeforeSleep = 2;
// The shortest and longest sleeps; stop is looked at again after the longest.
constexpr auto kShortestSleep = std::chrono::microseconds(100);
constexpr auto kLongestSleep = std::chrono::milliseconds(50);
// After giving up on a transfer, both lines stay released this long before
// Send returns, as while a calculator shows its error: a PC waiting for the
// line to go quiet sees it, even if the next transfer follows at once.
constexpr auto kQuietAfterGivingUp = std::chrono::milliseconds(100);

}  // namespace

class CalculatorLoop::Policy {
 public:
  virtual ~Policy() = default;
  // Before the first step.
  virtual void Begin(SimulatedCalculator& link) = 0;
  // After every step; true when the calculator started something of its own.
  virtual bool AfterStep(SimulatedCalculator&, LineLevels, Clock::time_point) { return false; }
  // Something is under way that the PC has to keep pace with.
  virtual bool UnderWay(const SimulatedCalculator& link) const = 0;
  // With nothing under way: the loop ends from this moment on.
  virtual Clock::time_point IdleUntil() const { return Clock::time_point::min(); }
  // How long the calculator waits for the PC's next transition.
  virtual std::chrono::milliseconds Patience(int transitionsSoFar) const = 0;
  // The PC left a transition unanswered: false ends the loop on a time-out,
  // true goes on, the link given up and both lines released.
  virtual bool GiveUp(SimulatedCalculator&) { return false; }
  // The latest moment to look again while the lines stay as they are.
  virtual Clock::time_point WakeBy(const SimulatedCalculator&, Clock::time_point latest) const {
    return latest;
  }
};

namespace {

class Sending : public CalculatorLoop::Policy {
 public:
  Sending(const std::vector<uint8_t>& bytes, std::chrono::milliseconds transition,
          std::chrono::milliseconds firstAnswer)
      : bytes_(bytes), transition_(transition), firstAnswer_(firstAnswer) {}
  void Begin(SimulatedCalculator& link) override { link.Send(bytes_); }
  bool UnderWay(const SimulatedCalculator& link) const override { return link.Busy(); }
  // Only the first line taken waits for the PC's first answer.
  std::chrono::milliseconds Patience(int transitionsSoFar) const override {
    return transitionsSoFar <= 1 ? firstAnswer_ : transition_;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  std::chrono::milliseconds transition_;
  std::chrono::milliseconds firstAnswer_;
};

class Listening : public CalculatorLoop::Policy {
 public:
  Listening(ScreenResponder& responder, Clock::time_point until,
            std::chrono::milliseconds transition, int& timeOuts)
      : exchange_(responder, CalculatorLoop::kTurnaround),
        until_(until),
        transition_(transition),
        timeOuts_(timeOuts) {}
  // Listen from the first look on: a PC starts a byte only after letting its
  // lines go and seeing them idle, so a line it holds now is its first bit,
  // sent while this end was busy with something else. (A line the PC left
  // low after giving up in the middle of a transfer would be taken for a bit
  // too; the time-out ends that exchange.)
  void Begin(SimulatedCalculator& link) override { link.Step(true, true); }
  bool AfterStep(SimulatedCalculator& link, LineLevels lines, Clock::time_point now) override {
    return exchange_.AfterStep(link, lines, now);
  }
  bool UnderWay(const SimulatedCalculator& link) const override {
    return link.Busy() || link.Receiving() || exchange_.InExchange();
  }
  Clock::time_point IdleUntil() const override { return until_; }
  std::chrono::milliseconds Patience(int) const override { return transition_; }
  bool GiveUp(SimulatedCalculator& link) override {
    ++timeOuts_;
    link.Abort();
    exchange_.GiveUp();
    return true;
  }
  // An answer waiting for idle lines is due before the PC's wait runs out.
  Clock::time_point WakeBy(const SimulatedCalculator& link, Clock::time_point latest) const override {
    return exchange_.AnswerWaiting(link) ? std::min(latest, exchange_.AnswerDueAt()) : latest;
  }

 private:
  ScreenExchange<Clock::time_point> exchange_;
  Clock::time_point until_;
  std::chrono::milliseconds transition_;
  int& timeOuts_;
};

}  // namespace

CalculatorLoop::Result CalculatorLoop::Send(const std::vector<uint8_t>& bytes,
                                            const std::atomic<bool>& stop) {
  Sending sending(bytes, transitionTimeout_, firstAnswerTimeout_);
  // Counted before the first line is taken: a PC still waiting in the one
  // before knows this for a new transfer.
  cable_.StartTransfer();
  Result result = Run(sending, stop);
  if (result.outcome == Outcome::kQuiet) result = {Outcome::kSent, bytes.size(), {}};
  if (result.outcome == Outcome::kTimedOut) {
    const auto until = Clock::now() + kQuietAfterGivingUp;
    while (Clock::now() < until && !stop.load(std::memory_order_relaxed))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return result;
}

CalculatorLoop::Outcome CalculatorLoop::ListenUntil(Clock::time_point until,
                                                    ScreenResponder& responder,
                                                    const std::atomic<bool>& stop) {
  Listening listening(responder, until, transitionTimeout_, timeOuts_);
  return Run(listening, stop).outcome;
}

CalculatorLoop::Result CalculatorLoop::Run(Policy& policy, const std::atomic<bool>& stop) {
  SimulatedCalculator link;  // time-outs are measured on the clock here, not in steps
  policy.Begin(link);
  uint8_t held = 0;
  cable_.SetCalculatorHeld(held);
  auto lastTransition = Clock::now();
  int transitions = 0;
  bool wasLate = false;
  int quietSteps = 0;  // steps since the cable or our lines last changed
  auto quietSince = lastTransition;
  uint32_t lastSeen = cable_.Word().raw;
  SpinOrSleep spin(cable_);
  Result result;

  for (;;) {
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
    cable_.SayRunning(now);  // at most one store a microsecond
    const bool started = policy.AfterStep(link, lines, now);
    // Every step of the handshake changes the held lines: taking a line for
    // a bit, or letting it go on the PC's answer.
    if (next != held || started) {
      if (next != held) ++transitions;
      held = next;
      cable_.SetCalculatorHeld(held);
      lastTransition = now;
      wasLate = false;
      quietSteps = 0;
      continue;
    }
    if (!policy.UnderWay(link)) {
      // Nothing under way: the PC's next move may be a while coming.
      const auto until = policy.IdleUntil();
      if (now >= until) {
        result = {Outcome::kQuiet, link.BytesSent(), {}};
        break;
      }
      lastTransition = now;
      wasLate = false;
      cable_.WaitForChange(seen, std::clamp<Clock::duration>(until - now, {}, kLongestSleep));
      continue;
    }
    const auto timeout = policy.Patience(transitions);
    // Late only counts once the lines were looked at again after being late:
    // time this process spent not running is no silence of the PC's.
    const bool late = now - lastTransition > timeout;
    if (late && wasLate) {
      if (!policy.GiveUp(link)) {
        result = {Outcome::kTimedOut, link.BytesSent(), timeout};
        break;
      }
      held = 0;
      cable_.SetCalculatorHeld(held);
      lastTransition = now;
      wasLate = false;
      quietSteps = 0;
      continue;
    }
    wasLate = late;
    if (quietSteps++ == 0) quietSince = now;
    // A PC that is running answers within a few of its accesses: looking
    // again at once catches that without a sleep and a wake-up, which can
    // take long when the processor it lands on has gone idle. A PC that is
    // not running needs a processor first, maybe this one.
    if (quietSteps < kStepsBeforeSleep) continue;
    if (spin.KeepLooking(quietSince, now)) continue;
    // Nothing to do until the PC moves: sleep until it changes the cable, no
    // longer than until this wait would time out or something else is due.
    const auto wakeBy = policy.WakeBy(link, lastTransition + timeout);
    cable_.WaitForChange(seen, std::clamp<Clock::duration>(wakeBy - now, kShortestSleep,
                                                           kLongestSleep));
  }
  link.Abort();
  cable_.SetCalculatorHeld(0);
  return result;
}

}  // namespace lumigrab
