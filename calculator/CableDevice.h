// The calculator's end of a virtual cable, in real time: steps the link model
// against the PC's byte in the cable file and publishes the lines it holds.
// Between steps that change nothing it spins a little, then sleeps until the
// PC changes the cable. Like the calculator, it gives up on a transfer when
// the PC leaves one transition unanswered for too long, and then releases
// both lines.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "link/virtual/VirtualCable.h"
#include "protocol/Patience.h"

class CableDevice {
 public:
  // How long the calculator waits for each answer or release.
  static constexpr std::chrono::milliseconds kTransitionTimeout = kCalculatorPatience;
  // How long the first bit of a transfer waits for the PC's answer: longer,
  // because a PC may be busy with the picture before (saving it, or resting
  // after an error) when the next transfer starts.
  static constexpr std::chrono::milliseconds kFirstAnswerTimeout{10000};

  enum class Outcome { kSent, kTimedOut, kStopped, kCableLost };
  struct Result {
    Outcome outcome = Outcome::kSent;
    size_t bytesSent = 0;  // bytes completely handed over
    std::chrono::milliseconds timeout{0};  // for kTimedOut: the wait that ran out
  };

  explicit CableDevice(VirtualCable& cable,
                       std::chrono::milliseconds transitionTimeout = kTransitionTimeout,
                       std::chrono::milliseconds firstAnswerTimeout = kFirstAnswerTimeout)
      : cable_(cable), transitionTimeout_(transitionTimeout), firstAnswerTimeout_(firstAnswerTimeout) {}

  // Sends bytes, bit by bit, and returns when all are sent, on a time-out,
  // when the cable file is lost, or soon after stop becomes true. Both lines
  // are released on return.
  Result Send(const std::vector<uint8_t>& bytes, const std::atomic<bool>& stop);

 private:
  VirtualCable& cable_;
  std::chrono::milliseconds transitionTimeout_;
  std::chrono::milliseconds firstAnswerTimeout_;
};
