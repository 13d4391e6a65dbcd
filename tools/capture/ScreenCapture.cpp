#include "tools/capture/ScreenCapture.h"

#include <chrono>
#include <string>

#include "link/CurrentByteLink.h"
#include "tools/capture/PictureOutput.h"
#include "tools/common/WaitTime.h"
#include "transfer/ReceptionCycle.h"
#include "transfer/ScreenRequest.h"

int CaptureScreen(const CaptureOptions& options, std::ostream& log, std::ostream& saved,
                  const std::function<bool()>& waitPassed) {
  const auto answerWait = options.waitSeconds ? WaitMilliseconds(*options.waitSeconds) : kAnswerWait;
  log << kRequestingText + "\n" << std::flush;
  Picture picture;
  std::string error;
  if (!RequestScreen(*CurrentByteLink(), picture, error, answerWait)) {
    log << kErrorText + "\nlumigrab-capture: " + error + "\n" << std::flush;
    return waitPassed() ? kCaptureWaitedOut : kCaptureFailed;
  }
  log << kRequestingText + kDoneSuffix + "\n" << std::flush;
  if (!WritePicture(options, 1, picture, log, saved)) return kCaptureFailed;
  return kCaptureDone;
}
