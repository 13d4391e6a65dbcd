#include "tools/capture/ScreenCapture.h"

#include <chrono>
#include <string>

#include "tools/capture/PictureOutput.h"
#include "tools/common/WaitTime.h"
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
                  std::ostream& saved) {
  const auto answerWait = options.waitSeconds ? WaitMilliseconds(*options.waitSeconds) : kAnswerWait;
  Picture picture;
  std::string error;
  CalculatorModel asked = options.backend.model;
  if (!RequestScreenOnce(options, link, asked, answerWait, picture, log, error, cutOff)) {
    log << kErrorText + "\nlumigrab-capture: " + error + "\n" << std::flush;
    return cutOff.PastDeadline() ? kCaptureWaitedOut : kCaptureFailed;
  }
  if (!WritePicture(options, 1, picture, log, saved)) return kCaptureFailed;
  return kCaptureDone;
}

}  // namespace lumigrab
