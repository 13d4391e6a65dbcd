// The calculator answering screen requests around its link model: the bytes
// it receives go to the ScreenResponder, and its answer goes out once both
// lines have been idle for a turnaround. Moments are whatever the driver
// counts in: steps for the model behind the port registers, the clock for
// the real-time loop on a virtual cable.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "calculator/SimulatedCalculator.h"
#include "calculator/ScreenResponder.h"
#include "protocol/Lines.h"

namespace lumigrab {

template <class Moment>
class ScreenExchange {
 public:
  using Span = decltype(Moment{} - Moment{});

  // turnaround: how long both lines must stay idle before an answer starts.
  // The PC has to see the answer to its last bit let go before a line goes
  // low again, or it would wait for a release it never sees, or take the
  // answer's first bit for it.
  ScreenExchange(ScreenResponder& responder, Span turnaround)
      : responder_(responder), turnaround_(turnaround) {}

  // After each step of link, at `now`, with the lines as they were seen
  // around it: hands the bytes received to the responder (and to received,
  // when given) and starts the answer once it is due. True when it started
  // one: the calculator takes a line at its next step.
  bool AfterStep(SimulatedCalculator& link, LineLevels lines, Moment now,
                 std::vector<uint8_t>* received = nullptr) {
    bool tookBytes = false;
    for (const uint8_t byte : link.TakeReceived()) {
      if (received) received->push_back(byte);
      const std::vector<uint8_t> answer = responder_.Take(byte);
      reply_.insert(reply_.end(), answer.begin(), answer.end());
      tookBytes = true;
    }
    if (tookBytes || !(lines.aHigh && lines.bHigh && link.Held() == 0)) idleSince_ = now;
    if (!AnswerWaiting(link) || now - idleSince_ < turnaround_) return false;
    link.Send(std::exchange(reply_, {}));
    return true;
  }

  // An answer is ready and waits only for idle lines.
  bool AnswerWaiting(const SimulatedCalculator& link) const {
    return !reply_.empty() && !link.Busy() && !link.Receiving();
  }
  // When a waiting answer goes if the lines stay idle.
  Moment AnswerDueAt() const { return idleSince_ + turnaround_; }

  // A packet of the PC's half taken, an answer waiting to go out, or a
  // screen sent and not yet answered.
  bool InExchange() const { return !reply_.empty() || responder_.InExchange(); }

  // The PC stopped in the middle: forget the exchange and read afresh.
  void GiveUp() {
    reply_.clear();
    responder_.GiveUp();
  }

  ScreenResponder& Responder() { return responder_; }
  const ScreenResponder& Responder() const { return responder_; }

 private:
  ScreenResponder& responder_;
  Span turnaround_;
  std::vector<uint8_t> reply_;  // waiting to go out
  Moment idleSince_{};
};

}  // namespace lumigrab
