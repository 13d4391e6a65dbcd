#include "tools/common/ToolProcess.h"

#include <csignal>

#include "files/StandardDescriptors.h"

namespace lumigrab {

void PrepareToolProcess() {
  KeepStandardDescriptorsOpen();
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace lumigrab
