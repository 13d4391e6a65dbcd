#include "tools/common/ToolProcess.h"

#include <csignal>

#include "files/StandardDescriptors.h"

void PrepareToolProcess() {
  KeepStandardDescriptorsOpen();
  std::signal(SIGPIPE, SIG_IGN);
}
