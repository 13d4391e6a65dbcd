#include "tools/Capture.h"

#include <chrono>
#include <string>

#include "link/Port.h"
#include "picture/FileFormat.h"
#include "picture/ReceptionCycle.h"
#include "picture/SaveFile.h"
#include "tools/ScreenCapture.h"

namespace {

// Leaves no pointer to the caller's backend behind in the port globals.
struct BackendInUse {
  explicit BackendInUse(PortBackend& backend) { UsePortBackend(&backend); }
  ~BackendInUse() { UsePortBackend(nullptr); }
};

}  // namespace

int RunCapture(const CaptureOptions& options, PortBackend& backend, std::ostream& log,
               std::ostream& saved, const HeadlessView::PauseFunction& pause) {
  BackendInUse inUse(backend);
  SelectPort(options.portIndex);
  if (const std::string noAccess = NoAccessText(); !noAccess.empty()) {
    log << noAccess << "\n";
    return kCaptureFailed;
  }
  if (const std::string where = PortDescription(); !where.empty()) log << where << "\n";
  if (options.requestScreen) return CaptureScreen(options, log, saved);

  int savedCount = 0;
  bool saveFailed = false;
  HeadlessView view(
      log,
      [&](const Picture& picture) {
        if (saveFailed) return;
        const std::string path = OutputPath(options.output, savedCount + 1);
        const std::string problem = WriteFileAtomically(path, EncodeForFileName(path, picture));
        if (!problem.empty()) {
          log << "lumigrab-capture: " << problem << "\n";
          saveFailed = true;
          return;
        }
        ++savedCount;
        saved << path << "\n" << std::flush;
      },
      pause);

  view.SetStatusText(kWaitingText);
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  while (savedCount < options.count) {
    if (options.waitSeconds &&
        Clock::now() - start >= std::chrono::duration<double>(*options.waitSeconds)) {
      log << "lumigrab-capture: " << savedCount << " of " << options.count
          << " pictures arrived within " << *options.waitSeconds << " s\n";
      return kCaptureWaitedOut;
    }
    ReceptionCycle(view);
    if (saveFailed) return kCaptureFailed;
  }
  return kCaptureDone;
}
