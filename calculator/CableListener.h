// The calculator's end of a virtual cable between its own transfers, in real
// time (stepping the link model as CableDevice does when it sends): it listens for the bytes the PC sends and answers its screen
// requests, as the calculator's link routines do. Like the calculator, it
// gives up on an exchange the PC leaves unanswered for too long, and then
// releases both lines and listens afresh.
#pragma once

#include <atomic>
#include <chrono>

#include "calculator/CableDevice.h"
#include "calculator/ScreenResponder.h"
#include "link/virtual/VirtualCable.h"

class CableListener {
 public:
  using Clock = std::chrono::steady_clock;

  // How long both lines must stay idle before an answer starts: the PC has
  // to see the answer to its last bit let go before a line goes low again,
  // or it would wait for a release it never sees.
  static constexpr std::chrono::milliseconds kTurnaround{5};

  CableListener(VirtualCable& cable, ScreenResponder& responder,
                std::chrono::milliseconds transitionTimeout = CableDevice::kTransitionTimeout)
      : cable_(cable), responder_(responder), transitionTimeout_(transitionTimeout) {}

  enum class Outcome { kQuiet, kStopped, kCableLost };

  // Listens until `until`, and past it for as long as an exchange the PC
  // started is under way; kStopped soon after stop becomes true, kCableLost
  // when the cable file is lost. Both lines are released on return. While
  // nothing is under way it sleeps until the PC changes the cable.
  Outcome ListenUntil(Clock::time_point until, const std::atomic<bool>& stop);

  // Exchanges given up because the PC stopped in the middle.
  int TimeOuts() const { return timeOuts_; }

 private:
  VirtualCable& cable_;
  ScreenResponder& responder_;
  std::chrono::milliseconds transitionTimeout_;
  int timeOuts_ = 0;
};
