// How an end of the virtual cable waits for the other: looking again at once
// (spinning) costs a processor, sleeping on the cable's futex costs a wake-up
// that takes a few microseconds on a busy machine and longer on an idle one.
// Spinning only pays while the other end is on a processor and so about to
// answer; when it is not (asleep, or held up by a busy machine), spinning
// only keeps it from the processor it needs. The ends say in the cable file
// whether they are running (VirtualCable::SayRunning), as adaptive locks do.
#pragma once

#include <chrono>
#include <cstdint>

#include "link/virtual/ProcessorChoice.h"
#include "link/virtual/VirtualCable.h"

namespace lumigrab {

class SpinOrSleep {
 public:
  using Clock = std::chrono::steady_clock;

  // No wait spins longer than this, whatever the other end says: it may be
  // running but busy with something else than answering.
  static constexpr std::chrono::microseconds kLongestSpin{500};
  // After a change of ours woke the other end, it may take this long to get
  // to a processor; spinning meanwhile is what lets two ends that both went
  // to sleep find each other running again on an idle machine.
  static constexpr std::chrono::microseconds kWakeUpGrace{100};
  // After a grace that the other end did not make (it waits for this very
  // processor), the next ones are skipped, twice as many each time up to
  // this many, so that two ends sharing one processor hand it over at once.
  static constexpr int kMostGracesSkipped = 1024;

  explicit SpinOrSleep(const VirtualCable& cable) : cable_(cable), apart_(cable) {}

  // Whether to look at the cable again at once rather than sleep: the wait
  // began at since. Says this end is running, as it is while it asks.
  bool KeepLooking(Clock::time_point since, Clock::time_point now);

 private:
  const VirtualCable& cable_;
  ProcessorChoice apart_;
  uint64_t wakingsSeen_ = 0;
  bool inGrace_ = false;
  Clock::time_point graceEnd_;
  Clock::time_point graceWait_;  // the start of the wait the grace began in
  int gracesToSkip_ = 0;
  int misses_ = 0;  // graces missed in a row
};

}  // namespace lumigrab
