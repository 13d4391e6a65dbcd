// Keeps the calculator's end off the processor the PC's end runs on. Two
// ends on one processor hand it over at every step of the handshake, a task
// switch each, which is most of what they cost beside a busy process; on two
// processors each sees the other's step while it looks again at once. The
// scheduler tends to wake the calculator where the PC woke it, on the PC's
// processor: a real-time calculator then takes it from the PC at every
// step, and an ordinary one shares it with the PC turn by turn.
#pragma once

#include <sched.h>

#include "link/virtual/VirtualCable.h"

namespace lumigrab {

class ProcessorChoice {
 public:
  // Active only for the calculator's end of a thread that may use more than
  // one processor.
  explicit ProcessorChoice(const VirtualCable& cable);
  // Gives the thread its processors back.
  ~ProcessorChoice();
  ProcessorChoice(const ProcessorChoice&) = delete;
  ProcessorChoice& operator=(const ProcessorChoice&) = delete;

  // Looked at while the calculator waits for the PC: when both run on the
  // same processor, the calculator leaves it for the others it may use.
  void KeepApart();

 private:
  const VirtualCable& cable_;
  bool active_ = false;
  cpu_set_t allowed_{};
  int avoided_ = -1;  // the processor left to the PC; -1 for none
};

}  // namespace lumigrab
