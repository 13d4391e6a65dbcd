#include "transfer/ScreenRequest.h"

#include <algorithm>
#include <memory>

#include "link/Link.h"
#include "transfer/PictureView.h"
#include "transfer/ReceptionCycle.h"

namespace {

// The screen as a reception cycle's first layer, for painting it the same way.
std::unique_ptr<LayerBuffer> AsLayers(const ScreenBytes& screen) {
  auto layers = std::make_unique<LayerBuffer>();  // 45 KB: kept off the stack
  std::copy(screen.begin(), screen.end(), layers->begin());
  return layers;
}

}  // namespace

bool RequestScreen(Link& link, CalculatorModel model, Picture& picture,
                   std::string& error, std::chrono::milliseconds answerWait,
                   CalculatorModel* answered, ScreenPart part, const CutOff& cutOff) {
  ScreenBytes screen;
  CalculatorModel who = model;
  error = link.FetchScreen(model, answerWait, screen, who, cutOff);
  if (!error.empty()) return false;
  const CalculatorRow& row = CalculatorRowOf(who);
  const bool whole = part == ScreenPart::kWholeBuffer;
  const int width = whole ? kPictureWidth : row.visibleWidth;
  const int height = whole ? kPictureHeight : row.visibleHeight;
  picture.Fill(kWhite);
  RenderLayers(
      [&](int x, int y, uint32_t colour) {
        if (x < width && y < height) picture.At(x, y) = colour;
      },
      1, *AsLayers(screen));
  picture.width = width;
  picture.height = height;
  if (answered) *answered = who;
  return true;
}

std::string ShowRequestedScreen(PictureView& view, Link& link, CalculatorModel model,
                                std::chrono::milliseconds answerWait, CalculatorModel* answered) {
  view.TimerOff();
  view.SetStatusText(kRequestingText);
  view.RepaintNow();
  ScreenBytes screen;
  CalculatorModel who = model;
  const std::string error = link.FetchScreen(model, answerWait, screen, who);
  if (error.empty()) {
    const CalculatorRow& row = CalculatorRowOf(who);
    view.ClearPicture();
    RenderLayers(
        [&](int x, int y, uint32_t colour) {
          if (x < row.visibleWidth && y < row.visibleHeight) view.SetPixel(x, y, colour);
        },
        1, *AsLayers(screen));
    view.SetVisibleSize(row.visibleWidth, row.visibleHeight);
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
