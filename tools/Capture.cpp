#include "tools/Capture.h"

#include <chrono>
#include <string>
#include <vector>

#include "link/Port.h"
#include "picture/FileFormat.h"
#include "picture/ReceptionCycle.h"
#include "picture/SaveFile.h"

namespace {

// Leaves no pointer to the caller's backend behind in the port globals.
struct BackendInUse {
  explicit BackendInUse(PortBackend& backend) { UsePortBackend(&backend); }
  ~BackendInUse() { UsePortBackend(nullptr); }
};

// The picture itself for OUTPUT "-"; empty on success.
std::string WriteToStream(std::ostream& out, const std::vector<uint8_t>& bytes) {
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  return out ? "" : "writing the picture to standard output failed";
}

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

  int savedCount = 0;
  bool saveFailed = false;
  HeadlessView view(
      log,
      [&](const Picture& picture) {
        if (saveFailed) return;
        const bool toStandardOutput = options.output == kStandardOutput;
        const std::string path = OutputPath(options.output, savedCount + 1);
        const std::vector<uint8_t> bytes =
            EncodePicture(options.format.value_or(FormatForFileName(path)), picture);
        const std::string problem =
            toStandardOutput ? WriteToStream(saved, bytes) : WriteFileAtomically(path, bytes);
        if (!problem.empty()) {
          log << "lumigrab-capture: " << problem << "\n";
          saveFailed = true;
          return;
        }
        ++savedCount;
        if (!toStandardOutput) saved << path << "\n" << std::flush;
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
