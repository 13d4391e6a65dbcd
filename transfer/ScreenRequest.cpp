/*
 * Fetches the calculator's screen through a ScreenSession and turns it into a picture, either
 * handed to the caller or shown in the window. Both routes share RequestedPicture, which decides
 * how much of the screen is kept. The overloads without a session create one for a single call, so
 * what a session learns lasts only if the caller keeps it and passes it in again.
 */
#include "transfer/ScreenRequest.h"

#include <algorithm>

#include "image/PictureRegion.h"
#include "exchange/choice/ScreenSession.h"
#include "image/ScreenPicture.h"
#include "link/Link.h"
#include "transfer/PictureView.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

// The screen as the picture holds it: all of it, or what the display of the
// model that answered shows (a TI-89's top-left 160 x 100 of the 240 x 128
// buffer the family sends; any other screen is its display already).
Picture RequestedPicture(const Screen& screen, CalculatorModel answered, ScreenPart part) {
  const Picture picture = ScreenPicture(screen);
  const bool buffer = screen.width == kPictureWidth && screen.height == kPictureHeight;
  if (part == ScreenPart::kWholeBuffer || !buffer) return picture;
  const CalculatorRow& row = CalculatorRowOf(answered);
  // A TI-89 answering with the 240 x 128 buffer gives min(240, 160) by min(128, 100), so 160 x
  // 100. The minimum keeps the canvas from growing beyond the picture.
  return PictureOnCanvas(picture, std::min(picture.Width(), row.visibleWidth),
                         std::min(picture.Height(), row.visibleHeight));
}

}  // namespace

bool RequestScreen(Link& link, CalculatorModel model, Picture& picture,
                   std::string& error, std::chrono::milliseconds answerWait,
                   CalculatorModel* answered, ScreenPart part, const CutOff& cutOff) {
  ScreenSession session;
  return RequestScreen(session, link, model, picture, error, answerWait, answered, part, cutOff);
}

bool RequestScreen(ScreenSession& session, Link& link, CalculatorModel model, Picture& picture,
                   std::string& error, std::chrono::milliseconds answerWait,
                   CalculatorModel* answered, ScreenPart part, const CutOff& cutOff) {
  Screen screen;
  // Starts as the model asked for, so it has a defined value even if the exchange does not set it.
  CalculatorModel who = model;
  error = session.FetchScreen(link, model, answerWait, screen, who, cutOff);
  if (!error.empty()) return false;
  // The caller's picture is first written here, after the error check, which leaves it untouched
  // on failure.
  picture = RequestedPicture(screen, who, part);
  if (answered) *answered = who;
  return true;
}

std::string ShowRequestedScreen(PictureView& view, Link& link, CalculatorModel model,
                                std::chrono::milliseconds answerWait, CalculatorModel* answered) {
  ScreenSession session;
  return ShowRequestedScreen(view, session, link, model, answerWait, answered);
}

std::string ShowRequestedScreen(PictureView& view, ScreenSession& session, Link& link, CalculatorModel model,
                                std::chrono::milliseconds answerWait, CalculatorModel* answered,
                                const CutOff& cutOff) {
  // The timer stays off until the end, so no tick starts a reception cycle on the same link
  // meanwhile.
  view.TimerOff();
  view.SetStatusText(kRequestingText);
  view.RepaintNow();
  Screen screen;
  CalculatorModel who = model;
  const std::string error = session.FetchScreen(link, model, answerWait, screen, who, cutOff);
  if (error.empty()) {
    view.ShowPicture(RequestedPicture(screen, who, ScreenPart::kDisplay));
    // Appends to the text set above, giving "Requesting the screen...Done".
    view.SetStatusText(view.StatusText() + kDoneSuffix);
    if (answered) *answered = who;
  } else {
    view.SetStatusText(kErrorText);
  }
  // Must come before the pause, during which nothing repaints and the result would stay unseen.
  view.RepaintNow();
  view.Pause(kResultPauseMs);
  view.SetStatusText(kWaitingText);
  view.TimerOn();
  return error;
}

}  // namespace lumigrab
