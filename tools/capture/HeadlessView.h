// The picture view without a window: the picture is kept in memory, each
// status text is written to a stream on a line of its own as it is shown,
// and a finished picture is handed on the moment its "...Done" appears.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "image/Picture.h"
#include "transfer/PictureView.h"

namespace lumigrab {

class HeadlessView : public PictureView {
 public:
  using PictureDone = std::function<void(const Picture&)>;
  using PauseFunction = std::function<void(int milliseconds)>;

  // Sleeps the calling thread, as the window does.
  static void Sleep(int milliseconds);

  HeadlessView(std::ostream& log, PictureDone pictureDone, PauseFunction pause = Sleep);

  void SetStatusText(const std::string& text) override;
  std::string StatusText() const override { return status_; }
  void ClearPicture() override { picture_ = Picture(); }
  void ShowPicture(const Picture& picture) override { picture_ = picture; }
  void RepaintNow() override {}
  void SetPixel(int x, int y, uint32_t colour) override {
    if (picture_.Contains(x, y)) picture_.At(x, y) = colour;
  }
  void Pause(int milliseconds) override { pause_(milliseconds); }
  // The caller runs one cycle after the other; there is no timer to switch.
  void TimerOn() override {}
  void TimerOff() override {}

  const Picture& Shown() const { return picture_; }

 private:
  std::ostream& log_;
  PictureDone pictureDone_;
  PauseFunction pause_;
  std::string status_;
  Picture picture_;
};

}  // namespace lumigrab
