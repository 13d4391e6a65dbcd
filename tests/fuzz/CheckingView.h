// A picture view for fuzzing the reception cycle: records what the cycle
// shows as short event lines, keeps the picture, and refuses at once any
// status text that is not the program's own and any pixel out of the picture
// or not among the greys of the layer count announced.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "image/Picture.h"
#include "transfer/PictureView.h"

namespace lumigrab {

class CheckingView : public PictureView {
 public:
  // beforePixel runs before each pixel is set, so the caller can check when
  // painting happens.
  explicit CheckingView(std::function<void()> beforePixel) : beforePixel_(std::move(beforePixel)) {}

  void SetStatusText(const std::string& text) override;
  std::string StatusText() const override { return status_; }
  void ClearPicture() override;
  // The reception cycle never shows a whole picture: refused.
  void ShowPicture(const Picture& picture) override;
  void RepaintNow() override { events_.push_back("repaint"); }
  void SetPixel(int x, int y, uint32_t colour) override;
  void Pause(int milliseconds) override { events_.push_back("pause " + std::to_string(milliseconds)); }
  void TimerOn() override;
  void TimerOff() override;

  // Event lines: "status: <text>", "clear", "repaint", "paint" (one for a run
  // of pixels), "pause <ms>", "timer on", "timer off".
  const std::vector<std::string>& Events() const { return events_; }
  Picture& Shown() { return picture_; }
  bool TimerRunning() const { return timerRunning_; }

 private:
  std::function<void()> beforePixel_;
  std::string status_ = "Waiting to recieve...";
  int announcedLayers_ = 0;  // from the last "Recieving a N layer picture..."
  bool timerRunning_ = true;
  Picture picture_;
  std::vector<std::string> events_;
};

}  // namespace lumigrab
