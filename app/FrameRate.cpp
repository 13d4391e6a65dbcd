/*
 * Counts frames from the time given to Start and works out their average rate up to the time the
 * caller passes in.
 */
#include "app/FrameRate.h"

#include <cstdio>

namespace lumigrab {

void FrameRate::Start(Clock::time_point now) {
  start_ = now;
  frames_ = 0;
}

double FrameRate::PerSecond(Clock::time_point now) const {
  const double seconds = std::chrono::duration<double>(now - start_).count();
  // For example, 12 frames in 3.9 seconds give 3.08, which Text shows as "3.1".
  return seconds > 0 ? frames_ / seconds : 0.0;
}

std::string FrameRate::Text(const std::string& label, Clock::time_point now) const {
  char rate[32];
  std::snprintf(rate, sizeof rate, "%.1f", PerSecond(now));
  const std::string frames = frames_ == 1 ? "1 frame" : std::to_string(frames_) + " frames";
  return label + ": " + frames + ", " + rate + " per second";
}

}  // namespace lumigrab
