// virtual-ti92: a calculator at the far end of a virtual cable.
#include <sched.h>
#include <sys/resource.h>

#include <csignal>
#include <iostream>
#include <string>

#include "calculator/SampleScreens.h"
#include "link/virtual/VirtualCable.h"
#include "tools/common/ToolArguments.h"
#include "tools/common/ToolProcess.h"
#include "tools/virtual_calculator/ScreenImage.h"
#include "tools/virtual_calculator/VirtualCalculator.h"
#include "tools/virtual_calculator/VirtualCalculatorCommand.h"

namespace lumigrab {

namespace {

std::atomic<bool> stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void RequestStop(int) { stopRequested.store(true); }

void Complain(const std::string& problem) { std::cerr << "virtual-ti92: " << problem << "\n"; }

// The PC counts its polls while it waits for us, and a busy machine may keep
// us from running long enough for its count to run out. Where the system
// allows it, we run ahead of ordinary processes: we sleep whenever we wait,
// and spin only briefly before, so we never hold a processor for long.
void RunAhead() {
  sched_param realTime{};
  realTime.sched_priority = 1;
  if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &realTime) == 0) return;
  setpriority(PRIO_PROCESS, 0, -10);  // second best; fails quietly without the right
}

}  // namespace

}  // namespace lumigrab

using namespace lumigrab;

int main(int argc, char** argv) {
  PrepareToolProcess();
  const VirtualCalculatorCommand command = ParseVirtualCalculatorCommand(ArgumentWords(argc, argv));
  if (const auto status =
          AnswerWithoutRunning(command, "virtual-ti92", VirtualCalculatorUsage(), kCalculatorBadArguments))
    return *status;
  const VirtualCalculatorOptions& options = command.options;

  Picture screen = SampleScreens()[options.layers - 1].picture;
  std::string error;
  if (!options.image.empty()) {
    const auto image = LoadScreenImage(options.image, error);
    if (!image) {
      Complain(error);
      return kCalculatorFailed;
    }
    screen = *image;
  }
  const auto cable =
      VirtualCable::Open(options.cable, CableEnd::kCalculator, error,
                         options.sharedCable ? CableSharing::kShared : CableSharing::kOwnOnly);
  if (!cable) {
    Complain(error);
    return kCalculatorFailed;
  }

  // Stopped by the user, it still lets go of both lines before it ends.
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  RunAhead();
  return RunVirtualCalculator(options, screen, *cable, std::cout, std::cerr, stopRequested);
}
