#include "transfer/ScreenRequest.h"

#include <algorithm>
#include <memory>

#include "link/ScreenSource.h"
#include "transfer/LinkScreenSource.h"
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

std::string ReceiveScreen(ByteLink& link, LayerBuffer& layers,
                          std::chrono::milliseconds answerWait) {
  LinkScreenSource source(link);
  ScreenBytes screen;
  CalculatorModel answered = CalculatorModel::kTi92;
  const std::string error = source.FetchScreen(CalculatorModel::kTi92, answerWait, screen, answered);
  if (error.empty()) std::copy(screen.begin(), screen.end(), layers.begin());
  return error;
}

bool RequestScreen(ScreenSource& source, CalculatorModel model, Picture& picture,
                   std::string& error, std::chrono::milliseconds answerWait,
                   CalculatorModel* answered, ScreenPart part) {
  ScreenBytes screen;
  CalculatorModel who = model;
  error = source.FetchScreen(model, answerWait, screen, who);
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
  ScreenBytes screen;
  CalculatorModel who = model;
  const std::string error = source.FetchScreen(model, answerWait, screen, who);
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

std::string ShowRequestedScreen(PictureView& view, ByteLink& link,
                                std::chrono::milliseconds answerWait) {
  LinkScreenSource source(link);
  return ShowRequestedScreen(view, source, CalculatorModel::kTi92, answerWait);
}
