#include "tools/capture/Capture.h"

#include <chrono>
#include <string>

#include "link/CutOff.h"
#include "tools/capture/OutputCheck.h"
#include "tools/capture/PictureOutput.h"
#include "tools/capture/RememberedCalculator.h"
#include "tools/capture/ReceiveLoop.h"
#include "tools/capture/Recording.h"
#include "tools/capture/ScreenCapture.h"
#include "tools/common/WaitTime.h"

namespace lumigrab {

namespace {

using Clock = std::chrono::steady_clock;

// Saves each picture received to its own file (or standard output) until
// the count asked for is in.
int SavePictures(const CaptureOptions& options, Link& link, const CutOff& cutOff, std::ostream& log,
                 std::ostream& saved, const HeadlessView::PauseFunction& pause) {
  int savedCount = 0;
  const ReceiveEnd end = ReceivePictures(
      link, cutOff, log, pause,
      [&](const Picture& picture) {
        if (!WritePicture(options, savedCount + 1, picture, log, saved)) return false;
        ++savedCount;
        return true;
      },
      [&] { return savedCount >= options.count; });
  switch (end) {
    case ReceiveEnd::kEnough:
      return kCaptureDone;
    case ReceiveEnd::kWaitedOut:
      log << "lumigrab-capture: " << savedCount << " of " << options.count
          << " pictures arrived within " << *options.waitSeconds << " s\n";
      return kCaptureWaitedOut;
    case ReceiveEnd::kLinkLost:
    case ReceiveEnd::kNotKept:
      break;
  }
  return kCaptureFailed;
}

}  // namespace

int RunCapture(const CaptureOptions& options, PortEntries& entries, std::ostream& log,
               std::ostream& saved, const HeadlessView::PauseFunction& pause,
               const std::function<bool()>& stopped) {
  // Before the calculator is asked for anything: a picture that arrives for
  // a name that cannot be written is lost.
  if (const std::string problem = OutputProblem(options); !problem.empty()) {
    log << "lumigrab-capture: " << problem << "\n";
    return kCaptureFailed;
  }
  // The run's screen requests: auto asks the calculator that answered last first.
  ScreenSession session;
  CutOff cutOff;
  if (options.waitSeconds) cutOff.deadline = Clock::now() + WaitDuration(*options.waitSeconds);
  // Only a recording is ended by a stop request; the other runs keep what
  // they were given.
  if (!options.record.empty()) cutOff.stopped = stopped;
  if (entries.Chosen() < 0) entries.Choose(entries.ArePortPair() ? options.portIndex : 0);
  if (const std::string noAccess = entries.NoAccessText(); !noAccess.empty()) {
    log << noAccess << "\n";
    return kCaptureFailed;
  }
  if (const std::string where = entries.Description(); !where.empty()) log << where << "\n";
  Link& link = entries.ChosenLink();
  session.UseExchange(entries.OwnExchange());
  if (options.requestScreen && options.backend.model == CalculatorModel::kAuto) {
    const CalculatorModel remembered = AskRememberedFirst(session);
    const int status = options.record.empty() ? CaptureScreen(options, session, link, cutOff, log, saved, pause)
                                              : RecordPictures(options, session, link, cutOff, log, saved, pause);
    RememberAnswer(session, remembered);
    return status;
  }
  if (!options.record.empty()) return RecordPictures(options, session, link, cutOff, log, saved, pause);
  if (options.requestScreen) return CaptureScreen(options, session, link, cutOff, log, saved, pause);
  return SavePictures(options, link, cutOff, log, saved, pause);
}

}  // namespace lumigrab
