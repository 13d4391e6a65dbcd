#include "transfer/ScreenRequest.h"

#include <algorithm>

#include "image/PictureRegion.h"
#include "image/ScreenPicture.h"
#include "link/ScreenSource.h"
#include "transfer/LinkScreenSource.h"
#include "transfer/PictureView.h"
#include "transfer/ReceptionCycle.h"

namespace {

// The screen as the picture holds it: all of it, or what the display of the
// model that answered shows (a TI-89's top-left 160 x 100 of the 240 x 128
// buffer the family sends; any other screen is its display already).
Picture RequestedPicture(const Screen& screen, CalculatorModel answered, ScreenPart part) {
  const Picture picture = ScreenPicture(screen);
  const bool buffer = screen.width == kPictureWidth && screen.height == kPictureHeight;
  if (part == ScreenPart::kWholeBuffer || !buffer) return picture;
  const CalculatorRow& row = CalculatorRowOf(answered);
  return PictureOnCanvas(picture, std::min(picture.Width(), row.visibleWidth),
                         std::min(picture.Height(), row.visibleHeight));
}

}  // namespace

std::string ReceiveScreen(ByteLink& link, LayerBuffer& layers,
                          std::chrono::milliseconds answerWait) {
  LinkScreenSource source(link);
  Screen screen;
  CalculatorModel answered = CalculatorModel::kTi92;
  const std::string error = source.FetchScreen(CalculatorModel::kTi92, answerWait, screen, answered);
  if (error.empty()) std::copy_n(screen.bytes.begin(), std::min<size_t>(screen.bytes.size(), kLayerBytes), layers.begin());
  return error;
}

bool RequestScreen(ScreenSource& source, CalculatorModel model, Picture& picture,
                   std::string& error, std::chrono::milliseconds answerWait,
                   CalculatorModel* answered, ScreenPart part) {
  Screen screen;
  CalculatorModel who = model;
  error = source.FetchScreen(model, answerWait, screen, who);
  if (!error.empty()) return false;
  picture = RequestedPicture(screen, who, part);
  if (answered) *answered = who;
  return true;
}

bool RequestScreen(ByteLink& link, Picture& picture, std::string& error,
                   std::chrono::milliseconds answerWait) {
  LinkScreenSource source(link);
  return RequestScreen(source, CalculatorModel::kTi92, picture, error, answerWait);
}

std::string ShowRequestedScreen(PictureView& view, ScreenSource& source, CalculatorModel model,
                                std::chrono::milliseconds answerWait, CalculatorModel* answered) {
  view.TimerOff();
  view.SetStatusText(kRequestingText);
  view.RepaintNow();
  Screen screen;
  CalculatorModel who = model;
  const std::string error = source.FetchScreen(model, answerWait, screen, who);
  if (error.empty()) {
    view.ShowPicture(RequestedPicture(screen, who, ScreenPart::kDisplay));
    view.SetStatusText(view.StatusText() + kDoneSuffix);
    if (answered) *answered = who;
  } else {
    view.SetStatusText(kErrorText);
  }
  view.RepaintNow();
  view.Pause(kResultPauseMs);
  view.SetStatusText(kWaitingText);
  view.TimerOn();
  return error;
}

std::string ShowRequestedScreen(PictureView& view, ByteLink& link,
                                std::chrono::milliseconds answerWait) {
  LinkScreenSource source(link);
  return ShowRequestedScreen(view, source, CalculatorModel::kTi92, answerWait);
}
