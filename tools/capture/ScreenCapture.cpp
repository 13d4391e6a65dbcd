#include "tools/capture/ScreenCapture.h"

#include <chrono>
#include <string>

#include "protocol/Patience.h"
#include "tools/capture/PictureOutput.h"
#include "transfer/ReceptionCycle.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

std::string AnsweredText(CalculatorModel asked, CalculatorModel answered) {
  if (asked != CalculatorModel::kAuto) return std::string(CalculatorRowOf(asked).name) + " answered";
  // The link protocol's answer names the first model with its id; a link
  // that knows its calculator exactly (the Titanium's own USB port) names
  // another, which is then the one answer.
  if (CalculatorAnswering(CalculatorRowOf(answered).answerId) != &CalculatorRowOf(answered))
    return std::string(CalculatorRowOf(answered).name) + " answered";
  // Calculators that answer alike cannot be told apart: all of them are named.
  std::string names;
  for (const CalculatorRow& row : kCalculatorRows) {
    if (row.model == CalculatorModel::kAuto || row.answerId != CalculatorRowOf(answered).answerId)
      continue;
    names += (names.empty() ? "" : " or ") + std::string(row.name);
  }
  return names + " answered";
}

bool RequestScreenOnce(const CaptureOptions& options, Link& link, CalculatorModel& asked,
                       std::chrono::milliseconds answerWait, Picture& picture, std::ostream& log,
                       std::string& error, const CutOff& cutOff) {
  log << kRequestingText + "\n" << std::flush;
  CalculatorModel answered = asked;
  const ScreenPart part = options.full ? ScreenPart::kWholeBuffer : ScreenPart::kDisplay;
  if (!RequestScreen(link, asked, picture, error, answerWait, &answered, part, cutOff)) return false;
  asked = answered;
  log << kRequestingText + kDoneSuffix + "\n"
      << AnsweredText(options.backend.model, answered) << "\n"
      << std::flush;
  return true;
}

int CaptureScreen(const CaptureOptions& options, Link& link, const CutOff& cutOff, std::ostream& log,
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
  while (!RequestScreenOnce(options, link, asked, kAnswerWait, picture, log, error, cutOff)) {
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
