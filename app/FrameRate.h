// Counting the frames of a live view or a recording and saying how fast they
// come: "Live view: 12 frames, 3.1 per second".
#pragma once

#include <chrono>
#include <string>

namespace lumigrab {

class FrameRate {
 public:
  using Clock = std::chrono::steady_clock;

  // Counts from nothing, from now on.
  void Start(Clock::time_point now);
  void Add() { ++frames_; }
  int Frames() const { return frames_; }
  // Frames per second since the start; 0 before any time has passed.
  double PerSecond(Clock::time_point now) const;
  // label + ": N frames, R.R per second" ("1 frame" for one).
  std::string Text(const std::string& label, Clock::time_point now) const;

 private:
  Clock::time_point start_{};
  int frames_ = 0;
};

}  // namespace lumigrab
