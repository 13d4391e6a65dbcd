// What the reception cycle needs from the window it shows its work in.
#pragma once

#include <cstdint>
#include <string>

class PictureView {
 public:
  virtual ~PictureView() = default;

  virtual void SetStatusText(const std::string& text) = 0;
  virtual std::string StatusText() const = 0;
  // Fills the whole picture with its fill colour (white), and makes all of it
  // visible again.
  virtual void ClearPicture() = 0;
  // Only the top-left width x height is the calculator's display (a TI-89's
  // screen in the 240 x 128 picture): saves and copies hold that part.
  virtual void SetVisibleSize(int width, int height) {
    (void)width;
    (void)height;
  }
  // Repaints the whole window, picture and status included, before returning.
  virtual void RepaintNow() = 0;
  virtual void SetPixel(int x, int y, uint32_t colour) = 0;
  // Blocks the calling thread; nothing repaints meanwhile.
  virtual void Pause(int milliseconds) = 0;
  virtual void TimerOn() = 0;
  virtual void TimerOff() = 0;
};
