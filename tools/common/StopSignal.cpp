#include "tools/common/StopSignal.h"

#include <signal.h>

#include <csignal>

namespace lumigrab {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void NoteStop(int) { stopRequested = 1; }

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteStop;
  sigemptyset(&action.sa_mask);
  // Interrupted system calls are restarted: the work looks at the request
  // between its steps, each of which is short or bounded.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() { return stopRequested != 0; }

}  // namespace lumigrab
