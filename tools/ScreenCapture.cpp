#include "tools/ScreenCapture.h"

#include <chrono>
#include <string>

#include "link/CurrentByteLink.h"
#include "picture/FileFormat.h"
#include "picture/ReceptionCycle.h"
#include "picture/SaveFile.h"
#include "picture/ScreenRequest.h"

int CaptureScreen(const CaptureOptions& options, std::ostream& log, std::ostream& saved) {
  const auto answerWait =
      options.waitSeconds
          ? std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(*options.waitSeconds))
          : kAnswerWait;
  log << kRequestingText + "\n" << std::flush;
  Picture picture;
  std::string error;
  if (!RequestScreen(*CurrentByteLink(), picture, error, answerWait)) {
    log << kErrorText + "\nlumigrab-capture: " + error + "\n" << std::flush;
    return kCaptureFailed;
  }
  log << kRequestingText + kDoneSuffix + "\n" << std::flush;
  const std::string path = OutputPath(options.output, 1);
  if (const std::string problem = WriteFileAtomically(path, EncodeForFileName(path, picture));
      !problem.empty()) {
    log << "lumigrab-capture: " + problem + "\n";
    return kCaptureFailed;
  }
  saved << path << "\n" << std::flush;
  return kCaptureDone;
}
