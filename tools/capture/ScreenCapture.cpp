#include "tools/capture/ScreenCapture.h"

#include <chrono>
#include <string>
#include <vector>

#include "link/CurrentByteLink.h"
#include "image/FileFormat.h"
#include "transfer/ReceptionCycle.h"
#include "files/SaveFile.h"
#include "transfer/ScreenRequest.h"
#include "tools/common/WaitTime.h"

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
  const bool toStandardOutput = options.output == kStandardOutput;
  const std::string path = OutputPath(options.output, 1);
  const std::vector<uint8_t> bytes =
      EncodePicture(options.format.value_or(FormatForFileName(path)), picture);
  std::string problem;
  if (toStandardOutput) {
    saved.write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    saved.flush();
    if (!saved) problem = "writing the picture to standard output failed";
  } else {
    problem = WriteFileAtomically(path, bytes);
  }
  if (!problem.empty()) {
    log << "lumigrab-capture: " + problem + "\n";
    return kCaptureFailed;
  }
  if (!toStandardOutput) saved << path << "\n" << std::flush;
  return kCaptureDone;
}
