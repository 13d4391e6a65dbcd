// lumigrab-capture: receives pictures from the calculator without a window.
#include <chrono>
#include <iostream>
#include <memory>
#include <string>

#include "link/OpenPortBackend.h"
#include "link/VirtualCableBackend.h"
#include "tools/Capture.h"
#include "tools/CaptureCommand.h"
#include "tools/ToolArguments.h"

namespace {

std::unique_ptr<PortBackend> OpenBackend(const CaptureOptions& options, std::string& error) {
  // Only a virtual cable can be slower than the real thing.
  if (options.accessTimeMicroseconds)
    return VirtualCableBackend::Open(options.backend.cablePath, error,
                                     std::chrono::microseconds(*options.accessTimeMicroseconds));
  return OpenPortBackend(options.backend, error);
}

}  // namespace

int main(int argc, char** argv) {
  const CaptureCommand command = ParseCaptureCommand(CommandWords(argc, argv));
  if (const auto status =
          AnswerWithoutRunning(command, "lumigrab-capture", CaptureUsage(), kCaptureBadArguments))
    return *status;
  std::string error;
  const auto backend = OpenBackend(command.options, error);
  if (!backend) {
    std::cerr << "lumigrab-capture: " << error << "\n";
    return kCaptureFailed;
  }
  return RunCapture(command.options, *backend, std::cerr, std::cout);
}
