// lumigrab-capture: receives pictures from the calculator without a window.
#include <ext/stdio_filebuf.h>
#include <unistd.h>

#include <iostream>
#include <memory>
#include <new>
#include <string>

#include "chooser/PortEntries.h"
#include "tools/capture/CalculatorSearch.h"
#include "tools/capture/Capture.h"
#include "tools/capture/CaptureCommand.h"
#include "tools/common/ToolArguments.h"
#include "tools/common/StopSignal.h"
#include "tools/common/ToolProcess.h"

namespace lumigrab {

namespace {

using FileDescriptorBuffer = __gnu_cxx::stdio_filebuf<char>;

// Gives the picture standard output to itself: the picture gets its own way
// to it, and the process's standard output becomes standard error, so that
// nothing a library prints there ends up among the picture's bytes.
// Nothing when standard output is not open.
std::unique_ptr<FileDescriptorBuffer> TakeStandardOutput() {
  std::cout.flush();
  const int picture = dup(STDOUT_FILENO);
  if (picture < 0) return nullptr;
  if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    close(picture);
    return nullptr;
  }
  return std::make_unique<FileDescriptorBuffer>(picture, std::ios::out | std::ios::binary);
}

}  // namespace

// The whole run; main only adds what is said when memory runs short.
int CaptureMain(int argc, char** argv) {
  const ToolProcessStart start = PrepareToolProcess();
  const CaptureCommand command = ParseCaptureCommand(ArgumentWords(argc, argv));
  if (const auto status =
          AnswerWithoutRunning(command, "lumigrab-capture", CaptureUsage(), kCaptureBadArguments))
    return *status;

  std::unique_ptr<FileDescriptorBuffer> pictureBuffer;
  if (command.options.output == kStandardOutput) {
    // Closed at the start, it now leads to /dev/null, where the picture would be lost.
    if (!start.standardOutputClosed) pictureBuffer = TakeStandardOutput();
    if (!pictureBuffer) {
      std::cerr << "lumigrab-capture: standard output is not open\n";
      return kCaptureFailed;
    }
  }
  std::ostream pictureOut(pictureBuffer.get());

  std::string error;
  std::unique_ptr<PortEntries> entries = OpenPortEntries(command.options.backend, error);
  if (!entries) {
    std::cerr << "lumigrab-capture: " << error << "\n";
    return kCaptureFailed;
  }
  entries = FindCalculator(command.options, std::move(entries), std::cerr);
  // A recording stopped by the user still closes its file as a valid GIF;
  // any other run ends at a signal as it always has.
  if (!command.options.record.empty()) CatchStopSignals();
  return RunCapture(command.options, *entries, std::cerr, pictureBuffer ? pictureOut : std::cout,
                    HeadlessView::Sleep, StopRequested);
}

}  // namespace lumigrab

int main(int argc, char** argv) {
  try {
    return lumigrab::CaptureMain(argc, argv);
  } catch (const std::bad_alloc&) {
    // Every file is saved whole or not at all, so whatever was there stays.
    std::cerr << "lumigrab-capture: not enough memory to go on\n";
    return lumigrab::kCaptureFailed;
  }
}
