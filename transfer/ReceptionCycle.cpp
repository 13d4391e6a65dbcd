#include "transfer/ReceptionCycle.h"

#include <memory>

#include "image/LayerRendering.h"
#include "link/Link.h"
#include "protocol/Transfer.h"
#include "transfer/PictureView.h"

namespace lumigrab {

namespace {

// The marks are only checked for one layer; two or three layers are taken
// whatever the first two bytes were.
bool HeaderAccepted(int b0, int b1, int b2) {
  return (b0 == kFirstMark && b1 == kSecondMark && b2 == 1) || b2 == 2 || b2 == 3;
}

// After a failed transfer: the link is told to throw away what is left of
// it, and the error shows for the usual pause.
void ShowError(PictureView& view, Link& link) {
  link.DiscardRestOfTransfer();
  view.SetStatusText(kErrorText);
  view.RepaintNow();
  view.Pause(kResultPauseMs);
  view.SetStatusText(kWaitingText);
}

// Receives the layers and paints them; false after a time-out, with nothing painted.
bool ReceivePicture(PictureView& view, Link& link, const CutOff& cutOff, LayerCount layerCount) {
  // One cycle's buffer; on the heap to keep 45 KB off the window thread's stack.
  auto buffer = std::make_unique<LayerBuffer>();
  const int total = layerCount * kLayerBytes;
  for (int i = 0; i < total; ++i) {
    const int byte = link.ReceiveByte(ByteWait::NextByte(), cutOff);
    if (byte < 0) return false;
    (*buffer)[i] = byte;
  }
  RenderLayers([&view](int x, int y, uint32_t colour) { view.SetPixel(x, y, colour); },
               layerCount, *buffer);
  return true;
}

void ReceiveAndShow(PictureView& view, Link& link, const CutOff& cutOff) {
  const int b0 = link.ReceiveByte(ByteWait::TransferStart(), cutOff);
  if (b0 < 0) return;  // nothing arrived: the user sees no change
  // A time-out in b1 or b2 is not tested here: -1 fails the header check.
  const int b1 = link.ReceiveByte(ByteWait::NextByte(), cutOff);
  const int b2 = link.ReceiveByte(ByteWait::NextByte(), cutOff);
  if (!HeaderAccepted(b0, b1, b2)) return ShowError(view, link);

  const LayerCount layerCount = b2;
  view.SetStatusText(ReceivingText(layerCount));
  view.ClearPicture();
  view.RepaintNow();
  if (!ReceivePicture(view, link, cutOff, layerCount)) return ShowError(view, link);

  view.SetStatusText(view.StatusText() + kDoneSuffix);
  view.RepaintNow();
  view.Pause(kResultPauseMs);
  view.SetStatusText(kWaitingText);
}

}  // namespace

std::string ReceivingText(int layerCount) {
  return "Recieving a " + std::to_string(layerCount) + " layer picture...";
}

void ReceptionCycle(PictureView& view, Link& link, const CutOff& cutOff) {
  // Off for the whole cycle so ticks never start a second one meanwhile; every
  // way out of ReceiveAndShow comes back here to turn it on again.
  view.TimerOff();
  ReceiveAndShow(view, link, cutOff);
  view.TimerOn();
}

}  // namespace lumigrab
