#include "tools/capture/ScreenCapture.h"

#include <chrono>
#include <string>

#include "protocol/Patience.h"
#include "tools/capture/PictureOutput.h"
#include "transfer/ReceptionCycle.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

std::string AnsweredText(CalculatorModel asked, CalculatorModel answered, bool exactly) {
  if (asked != CalculatorModel::kAuto) return std::string(CalculatorRowOf(asked).name) + " answered";
  const CalculatorRow& row = CalculatorRowOf(answered);
  if (exactly || row.answerId == 0) return std::string(row.name) + " answered";
  // Calculators that answer alike cannot be told apart: all of them are named.
  return ModelsAnswering(row.answerId) + " answered";
}

bool RequestScreenOnce(const CaptureOptions& options, ScreenSession& session, Link& link, CalculatorModel asked,
                       std::chrono::milliseconds answerWait, Picture& picture, std::ostream& log,
                       std::string& error, const CutOff& cutOff) {
  log << kRequestingText + "\n" << std::flush;
  CalculatorModel answered = asked;
  const ScreenPart part = options.full ? ScreenPart::kWholeBuffer : ScreenPart::kDisplay;
  if (!RequestScreen(session, link, asked, picture, error, answerWait, &answered, part, cutOff)) return false;
  log << kRequestingText + kDoneSuffix + "\n"
      << AnsweredText(options.backend.model, answered, session.AnsweredExactly()) << "\n"
      << std::flush;
  return true;
}

int CaptureScreen(const CaptureOptions& options, ScreenSession& session, Link& link, const CutOff& cutOff, std::ostream& log,
                  std::ostream& saved, const HeadlessView::PauseFunction& pause) {
  Picture picture;
  std::string error;
  std::string lastReason;
  const auto waitedOut = [&] {
    log << "lumigrab-capture: no screen arrived within " << *options.waitSeconds << " s: " << lastReason
        << "\n";
    return kCaptureWaitedOut;
  };
  CalculatorModel asked = options.backend.model;
  while (!RequestScreenOnce(options, session, link, asked, kAnswerWait, picture, log, error, cutOff)) {
    log << kErrorText + "\n" << std::flush;
    // A request that --wait cut short tells little of the calculator: the
    // reason of a whole one before it stands.
    if (!cutOff.PastDeadline() || lastReason.empty()) lastReason = error;
    if (cutOff.PastDeadline()) return waitedOut();
    log << "lumigrab-capture: " + error + "\n" << std::flush;
    // Without --wait the one answer is the answer. A cable that went away
    // will not come back by being asked again.
    if (!options.waitSeconds || !link.LostReason().empty()) return kCaptureFailed;
    // As after a failed transfer: a calculator still in the middle of
    // something gives up before it is asked again.
    const auto allowed = cutOff.Within(std::chrono::milliseconds(kResultPauseMs));
    pause(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(allowed).count()));
    if (cutOff.PastDeadline()) return waitedOut();
  }
  if (!WritePicture(options, 1, picture, log, saved)) return kCaptureFailed;
  return kCaptureDone;
}

}  // namespace lumigrab
