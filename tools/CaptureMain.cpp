// lumigrab-capture: receives pictures from the calculator without a window.
#include <iostream>
#include <string>

#include "link/OpenPortBackend.h"
#include "tools/Capture.h"
#include "tools/CaptureCommand.h"
#include "tools/ToolArguments.h"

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
  const auto backend = OpenPortBackend(command.options.backend, error);
  if (!backend) {
    std::cerr << "lumigrab-capture: " << error << "\n";
    return kCaptureFailed;
  }
  return RunCapture(command.options, *backend, std::cerr, std::cout);
}
