// The calculator's end, real-time or ordinary, leaves the processor the PC's
// end says it runs on, and gets its processors back afterwards.
#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "link/virtual/ProcessorChoice.h"
#include "link/virtual/VirtualCable.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

struct Ends {
  std::unique_ptr<VirtualCable> pc;
  std::unique_ptr<VirtualCable> calculator;
};

Ends OpenEnds(const std::string& path) {
  std::string error;
  Ends ends;
  ends.pc = VirtualCable::Open(path, CableEnd::kPc, error);
  ends.calculator = VirtualCable::Open(path, CableEnd::kCalculator, error);
  return ends;
}

cpu_set_t Allowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof set, &set);
  return set;
}

TEST(ProcessorChoice, TheCalculatorsEndLeavesThePcsProcessorWhateverItsScheduling) {
  const cpu_set_t allowed = Allowed();
  if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one processor: nowhere to go";
  TempFolder folder;
  const Ends ends = OpenEnds(folder / "cable");
  ASSERT_TRUE(ends.pc && ends.calculator);
  EXPECT_EQ(ends.calculator->PcProcessor(), -1) << "unknown until the PC says";

  // Each case in a thread of its own, whose scheduling it may change.
  for (const bool realTime : {false, true}) {
    SCOPED_TRACE(realTime ? "real-time" : "ordinary");
    bool permitted = true;
    int pcProcessor = -1;
    bool pcAllowedDuring = true;
    bool allAllowedAfter = false;
    std::thread thread([&] {
      if (realTime) {
        sched_param priority{};
        priority.sched_priority = 1;
        permitted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0;
        if (!permitted) return;
      }
      const cpu_set_t before = Allowed();
      {
        ProcessorChoice choice(*ends.calculator);
        // The PC's end on this very processor; looked at again should the
        // thread have moved in between.
        for (int i = 0; i < 100; ++i) {
          ends.pc->SayRunning(std::chrono::steady_clock::now() + std::chrono::microseconds(i + 1));
          pcProcessor = ends.calculator->PcProcessor();
          choice.KeepApart();
          const cpu_set_t during = Allowed();
          pcAllowedDuring = CPU_ISSET(pcProcessor, &during);
          if (!pcAllowedDuring) break;
        }
      }
      const cpu_set_t after = Allowed();
      allAllowedAfter = CPU_EQUAL(&before, &after);
    });
    thread.join();
    if (!permitted) continue;  // no right to run real-time here; the ordinary case has run
    EXPECT_GE(pcProcessor, 0);
    EXPECT_FALSE(pcAllowedDuring);
    EXPECT_TRUE(allAllowedAfter);
  }
}

}  // namespace

}  // namespace lumigrab
