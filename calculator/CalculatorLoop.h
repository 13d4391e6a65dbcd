// The calculator's end of a virtual cable, in real time: one loop steps the
// link model against the PC's byte in the cable file and publishes the lines
// it holds, either sending a transfer or, between transfers, listening for
// the PC's screen requests and answering them. Between steps that change
// nothing it looks again at once only while the PC is running (and so about
// to answer), otherwise it sleeps until the PC changes the cable. Like
// the calculator, it gives up when the PC leaves a transition unanswered for
// too long, and then releases both lines.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "calculator/ScreenResponder.h"
#include "link/virtual/VirtualCable.h"
#include "protocol/Patience.h"

namespace lumigrab {

class CalculatorLoop {
 public:
  using Clock = std::chrono::steady_clock;

  // How long the calculator waits for each answer or release.
  static constexpr std::chrono::milliseconds kTransitionTimeout = kCalculatorPatience;
  // How long the first bit of a transfer waits for the PC's answer: longer,
  // because a PC may be busy with the picture before (saving it, or resting
  // after an error) when the next transfer starts.
  static constexpr std::chrono::milliseconds kFirstAnswerTimeout{10000};
  // How long both lines must stay idle before an answer to the PC starts.
  static constexpr std::chrono::milliseconds kTurnaround{5};

  enum class Outcome {
    kSent,      // Send: every byte handed over
    kQuiet,     // ListenUntil: its time was up with nothing under way
    kTimedOut,  // Send: the PC left a transition unanswered
    kStopped,   // stop became true
    kCableLost  // the cable file was cut short
  };
  struct Result {
    Outcome outcome = Outcome::kSent;
    size_t bytesSent = 0;  // Send: bytes completely handed over
    std::chrono::milliseconds timeout{0};  // for kTimedOut: the wait that ran out
  };

  explicit CalculatorLoop(VirtualCable& cable,
                          std::chrono::milliseconds transitionTimeout = kTransitionTimeout,
                          std::chrono::milliseconds firstAnswerTimeout = kFirstAnswerTimeout)
      : cable_(cable), transitionTimeout_(transitionTimeout), firstAnswerTimeout_(firstAnswerTimeout) {}

  // Sends bytes, bit by bit, and returns when all are sent, on a time-out,
  // when the cable file is lost, or soon after stop becomes true. After a
  // time-out both lines stay released a moment before it returns, as while a
  // calculator shows its error. Each Send adds 1 to the cable's transfer
  // counter first.
  Result Send(const std::vector<uint8_t>& bytes, const std::atomic<bool>& stop);

  // Listens until `until`, answering screen requests through responder, and
  // past it for as long as an exchange the PC started is under way. An
  // exchange the PC leaves in the middle is given up (TimeOuts) and the next
  // read afresh. While nothing is under way it sleeps until the PC changes
  // the cable.
  Outcome ListenUntil(Clock::time_point until, ScreenResponder& responder,
                      const std::atomic<bool>& stop);

  // Screen request exchanges given up because the PC stopped in the middle.
  int TimeOuts() const { return timeOuts_; }

  // What the loop does between its common steps: send a transfer, or listen.
  class Policy;

 private:
  Result Run(Policy& policy, const std::atomic<bool>& stop);

  VirtualCable& cable_;
  std::chrono::milliseconds transitionTimeout_;
  std::chrono::milliseconds firstAnswerTimeout_;
  int timeOuts_ = 0;
};

}  // namespace lumigrab
