#include "tools/capture/Recording.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>

#include "image/BackgroundRecorder.h"
#include "image/GifRecorder.h"
#include "protocol/Patience.h"
#include "tools/capture/PictureOutput.h"
#include "tools/capture/ReceiveLoop.h"
#include "tools/capture/ScreenCapture.h"
#include "tools/common/WaitTime.h"
#include "transfer/ReceptionCycle.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

using Clock = std::chrono::steady_clock;
using TakePicture = std::function<bool(const Picture&)>;

// A rest between requests is slept in pieces this long at most, so that a
// stop request is taken up soon.
constexpr auto kRestPiece = std::chrono::milliseconds(50);

// Rests until `until`, or until the wait allowed is over or a stop is asked for.
void RestUntil(Clock::time_point until, const CutOff& cutOff) {
  for (auto now = Clock::now(); now < until && !cutOff.Reached(); now = Clock::now())
    std::this_thread::sleep_for(cutOff.Within(std::min<Clock::duration>(until - now, kRestPiece)));
}

// Asks for the screen again and again, each request --interval after the one
// before it (at once by default), until enough() is true.
ReceiveEnd RequestScreens(const CaptureOptions& options, ScreenSession& session, Link& link, const CutOff& cutOff,
                          std::ostream& log, const HeadlessView::PauseFunction& pause,
                          const TakePicture& take, const std::function<bool()>& enough) {
  const Clock::duration interval =
      options.intervalSeconds ? WaitDuration(*options.intervalSeconds) : Clock::duration{};
  while (!enough()) {
    if (const std::string lost = link.LostReason(); !lost.empty()) {
      log << "lumigrab-capture: " << lost << "\n";
      return ReceiveEnd::kLinkLost;
    }
    if (cutOff.PastDeadline()) return ReceiveEnd::kWaitedOut;
    const auto asked = Clock::now();
    Picture picture;
    std::string error;
    if (RequestScreenOnce(options, session, link, options.backend.model, kAnswerWait, picture, log, error, cutOff)) {
      if (!take(picture)) return ReceiveEnd::kNotKept;
    } else if (!cutOff.Reached()) {
      log << kErrorText + "\nlumigrab-capture: " + error + "\n" << std::flush;
      // As after a failed transfer: a calculator still in the middle of
      // something gives up before it is asked again.
      const auto allowed = cutOff.Within(std::chrono::milliseconds(kResultPauseMs));
      pause(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(allowed).count()));
    }
    if (!enough()) RestUntil(asked + interval, cutOff);
  }
  return ReceiveEnd::kEnough;
}

// The recorder's own problem, or that memory ran short for the frame; the
// frames written before stay in the file either way.
std::string AddOrSayWhy(GifRecorder& recorder, const Picture& picture, const std::string& path) {
  try {
    return recorder.AddPicture(picture, Clock::now());
  } catch (const std::bad_alloc&) {
    return "not enough memory to record into " + path;
  }
}

std::string FinishOrSayWhy(GifRecorder& recorder, const std::string& path) {
  try {
    return recorder.Finish(Clock::now());
  } catch (const std::bad_alloc&) {
    return "not enough memory to finish " + path;
  }
}

}  // namespace

int RecordPictures(const CaptureOptions& options, ScreenSession& session, Link& link, const CutOff& cutOff, std::ostream& log,
                   std::ostream& saved, const HeadlessView::PauseFunction& pause) {
  // Looked at before the file is made, which may put a new one in its place.
  const bool tellName = !IsStandardOutput(options.record);
  std::string error;
  // Encoded while the next picture is asked for or received.
  const auto recorder = RecordInBackground(GifRecorder::Create(options.record, options.scale, error));
  if (!recorder) {
    log << "lumigrab-capture: " << error << "\n";
    return kCaptureFailed;
  }
  int pictures = 0;
  bool writeFailed = false;
  bool toldQuantised = false;
  const auto tellQuantised = [&] {
    if (toldQuantised || !recorder->Quantised()) return;
    log << "lumigrab-capture: " << kQuantisedText << "\n" << std::flush;
    toldQuantised = true;
  };
  const TakePicture take = [&](const Picture& picture) {
    if (const std::string problem = AddOrSayWhy(*recorder, picture, options.record); !problem.empty()) {
      log << "lumigrab-capture: " << problem << "\n";
      writeFailed = true;
      return false;
    }
    tellQuantised();
    ++pictures;
    return true;
  };
  const auto enough = [&] {
    return cutOff.Stopped() || (options.count != kUntilStopped && pictures >= options.count);
  };
  const ReceiveEnd end = options.requestScreen
                             ? RequestScreens(options, session, link, cutOff, log, pause, take, enough)
                             : ReceivePictures(link, cutOff, log, pause, take, enough);
  if (const std::string problem = FinishOrSayWhy(*recorder, options.record); !problem.empty()) {
    if (!writeFailed) log << "lumigrab-capture: " << problem << "\n";
    writeFailed = true;
  }
  tellQuantised();
  if (writeFailed || end == ReceiveEnd::kLinkLost) return kCaptureFailed;
  // A recording without a frame was never put at its name: nothing to tell.
  if (pictures > 0) {
    if (tellName) saved << options.record << "\n" << std::flush;
    return kCaptureDone;
  }
  if (end == ReceiveEnd::kWaitedOut)
    log << "lumigrab-capture: no picture arrived within " << *options.waitSeconds << " s\n";
  else
    log << "lumigrab-capture: stopped before any picture arrived\n";
  return kCaptureWaitedOut;
}

}  // namespace lumigrab
