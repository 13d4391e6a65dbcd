/*
 * Narrows the calling thread's affinity to leave out the PC's processor and puts the starting mask
 * back at destruction, so one thread must do both.
 */
#include "link/virtual/ProcessorChoice.h"

namespace lumigrab {

ProcessorChoice::ProcessorChoice(const VirtualCable& cable) : cable_(cable) {
  if (cable_.End() != CableEnd::kCalculator) return;
  if (sched_getaffinity(0, sizeof allowed_, &allowed_) != 0) return;
  active_ = CPU_COUNT(&allowed_) > 1;
}

ProcessorChoice::~ProcessorChoice() {
  if (avoided_ >= 0) sched_setaffinity(0, sizeof allowed_, &allowed_);
}

void ProcessorChoice::KeepApart() {
  if (!active_) return;
  const int pc = cable_.PcProcessor();
  if (pc < 0 || pc == avoided_ || pc != sched_getcpu()) return;
  if (pc >= CPU_SETSIZE || !CPU_ISSET(pc, &allowed_)) return;
  // Copied from the starting mask, so a processor avoided earlier is allowed again after the PC
  // moves.
  cpu_set_t others = allowed_;
  CPU_CLR(pc, &others);
  // Should it fail, the ends only share a processor, as they did before.
  if (sched_setaffinity(0, sizeof others, &others) == 0) avoided_ = pc;
}

}  // namespace lumigrab
