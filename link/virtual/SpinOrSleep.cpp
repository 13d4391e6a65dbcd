#include "link/virtual/SpinOrSleep.h"

#include <algorithm>

namespace lumigrab {

bool SpinOrSleep::KeepLooking(Clock::time_point since, Clock::time_point now) {
  cable_.SayRunning(now);
  apart_.KeepApart();
  if (inGrace_ && since != graceWait_) {
    // The wait the grace began in ended on the other end's change: it did
    // get to a processor.
    inGrace_ = false;
    misses_ = 0;
  }
  if (cable_.Wakings() != wakingsSeen_) {
    // A change of ours has woken the other end since the last wait.
    wakingsSeen_ = cable_.Wakings();
    inGrace_ = gracesToSkip_ == 0;
    if (inGrace_) {
      graceEnd_ = now + kWakeUpGrace;
      graceWait_ = since;
    }
    else --gracesToSkip_;
  }
  const bool otherRunning = cable_.OtherRunning(now);
  if (inGrace_ && otherRunning) {
    inGrace_ = false;
    misses_ = 0;
  }
  if (now - since >= kLongestSpin) return false;
  if (otherRunning) return true;
  if (!inGrace_) return false;
  if (now < graceEnd_) return true;
  inGrace_ = false;
  misses_ = std::min(misses_ + 1, 11);
  gracesToSkip_ = std::min(1 << misses_, kMostGracesSkipped);
  return false;
}

}  // namespace lumigrab
