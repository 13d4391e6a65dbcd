#include "tools/capture/ScreenCapture.h"

#include <chrono>
#include <string>

#include "tools/capture/PictureOutput.h"
#include "tools/common/WaitTime.h"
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

bool RequestScreenOnce(const CaptureOptions& options, Link& link, CalculatorModel asked,
                       std::chrono::milliseconds answerWait, Picture& picture, std::ostream& log,
                       std::string& error, const CutOff& cutOff) {
  log << kRequestingText + "\n" << std::flush;
  CalculatorModel answered = asked;
  const ScreenPart part = options.full ? ScreenPart::kWholeBuffer : ScreenPart::kDisplay;
  if (!RequestScreen(link, asked, picture, error, answerWait, &answered, part, cutOff)) return false;
  log << kRequestingText + kDoneSuffix + "\n"
      << AnsweredText(options.backend.model, answered, link.AnsweredExactly()) << "\n"
      << std::flush;
  return true;
}

int CaptureScreen(const CaptureOptions& options, Link& link, const CutOff& cutOff, std::ostream& log,
                  std::ostream& saved) {
  const auto answerWait = options.waitSeconds ? WaitMilliseconds(*options.waitSeconds) : kAnswerWait;
  Picture picture;
  std::string error;
  if (!RequestScreenOnce(options, link, options.backend.model, answerWait, picture, log, error, cutOff)) {
    log << kErrorText + "\nlumigrab-capture: " + error + "\n" << std::flush;
    return cutOff.PastDeadline() ? kCaptureWaitedOut : kCaptureFailed;
  }
  if (!WritePicture(options, 1, picture, log, saved)) return kCaptureFailed;
  return kCaptureDone;
}

}  // namespace lumigrab
