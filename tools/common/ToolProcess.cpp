/*
 * Sets process-wide state, so it belongs before the tool's other work.
 */
#include "tools/common/ToolProcess.h"

#include <unistd.h>

#include <csignal>

#include "files/StandardDescriptors.h"

namespace lumigrab {

ToolProcessStart PrepareToolProcess() {
  const int closed = KeepStandardDescriptorsOpen();
  std::signal(SIGPIPE, SIG_IGN);
  // Bit 1 of closed (value 2) stands for descriptor 1.
  return {.standardOutputClosed = (closed & (1 << STDOUT_FILENO)) != 0};
}

}  // namespace lumigrab
