// The calculator's end of a virtual cable, in real time: steps the link model
// as fast as it can against the PC's byte in the cable file and publishes the
// lines it holds. Like the calculator, it gives up on a transfer when the PC
// leaves one transition unanswered for too long, and then releases both lines.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include "link/VirtualCable.h"

class CableDevice {
 public:
  // How long the calculator waits for each answer or release.
  static constexpr std::chrono::milliseconds kTransitionTimeout{1500};

  enum class Outcome { kSent, kTimedOut, kStopped };
  struct Result {
    Outcome outcome = Outcome::kSent;
    size_t bytesSent = 0;  // bytes completely handed over
  };

  explicit CableDevice(VirtualCable& cable,
                       std::chrono::milliseconds transitionTimeout = kTransitionTimeout)
      : cable_(cable), transitionTimeout_(transitionTimeout) {}

  // Sends bytes, bit by bit, and returns when all are sent, on a time-out, or
  // soon after stop becomes true. Both lines are released on return.
  Result Send(const std::vector<uint8_t>& bytes, const std::atomic<bool>& stop);

 private:
  VirtualCable& cable_;
  std::chrono::milliseconds transitionTimeout_;
};
