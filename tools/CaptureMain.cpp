// lumigrab-capture: receives pictures from the calculator without a window.
#include <iostream>
#include <memory>
#include <string>

#include "link/OpenPortBackend.h"
#include "tools/Capture.h"
#include "tools/CaptureCommand.h"
#include "tools/ToolArguments.h"

int main(int argc, char** argv) {
  const CaptureCommand command = ParseCaptureCommand(CommandWords(argc, argv));
  if (const auto status =
          AnswerWithoutRunning(command, "lumigrab-capture", CaptureUsage(), kCaptureBadArguments))
    return *status;
  std::string error;
  const auto backend = OpenPortBackend(command.options.backend, error);
  if (!backend) {
    std::cerr << "lumigrab-capture: " << error << "\n";
    return kCaptureFailed;
  }
  return RunCapture(command.options, *backend, std::cerr, std::cout);
}
