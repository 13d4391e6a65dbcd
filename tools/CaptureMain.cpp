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
  switch (command.action) {
    case CaptureCommand::Action::kHelp:
      std::cout << CaptureUsage();
      return kCaptureDone;
    case CaptureCommand::Action::kError:
      std::cerr << "lumigrab-capture: " << command.error
                << "\nTry 'lumigrab-capture --help' for more.\n";
      return kCaptureBadArguments;
    case CaptureCommand::Action::kRun:
      break;
  }
  std::string error;
  const auto backend = OpenBackend(command.options, error);
  if (!backend) {
    std::cerr << "lumigrab-capture: " << error << "\n";
    return kCaptureFailed;
  }
  return RunCapture(command.options, *backend, std::cerr, std::cout);
}
