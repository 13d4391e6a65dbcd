// What the reception cycle and the screen request need from the window they
// show their work in.
#pragma once

#include <cstdint>
#include <string>

#include "image/Picture.h"

namespace lumigrab {

class PictureView {
 public:
  virtual ~PictureView() = default;

  virtual void SetStatusText(const std::string& text) = 0;
  virtual std::string StatusText() const = 0;
  // Makes the picture a 240 x 128 one filled with its fill colour (white),
  // for a transfer to paint pixel by pixel.
  virtual void ClearPicture() = 0;
  // Shows a whole picture of any size instead (a requested screen, as large
  // as the calculator's display).
  virtual void ShowPicture(const Picture& picture) = 0;
  // Repaints the whole window, picture and status included, before returning.
  virtual void RepaintNow() = 0;
  virtual void SetPixel(int x, int y, uint32_t colour) = 0;
  // Blocks the calling thread; nothing repaints meanwhile.
  virtual void Pause(int milliseconds) = 0;
  virtual void TimerOn() = 0;
  virtual void TimerOff() = 0;
};

}  // namespace lumigrab
