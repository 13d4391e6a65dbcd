// The window's image control: holds the picture at its own size (240 x 128
// for a transfer, a requested screen as large as the calculator's display)
// and shows it from its top-left corner, white beyond it.
#pragma once

#include <cstdint>

#include <QImage>
#include <QSize>
#include <QWidget>

#include "image/Picture.h"

namespace lumigrab {

class TImage : public QWidget {
 public:
  explicit TImage(QWidget* parent);

  // The colour Clear fills with.
  void SetBrushColour(uint32_t colour) { brushColour_ = colour; }
  // Makes the picture 240 x 128, filled with the brush colour.
  void Clear();
  // Sets one pixel to an 0xRRGGBB colour; points outside the picture are
  // ignored.
  void SetPixel(int x, int y, uint32_t colour);
  // Holds picture instead, whole and at its own size.
  void ShowPicture(const Picture& picture);
  // The room the picture needs in the window: its own size, at least
  // 240 x 128 so that the window never shrinks below a TI-92's screen.
  QSize AreaSize() const;

  // The picture as the core holds it (0xRRGGBB per pixel), for saving and
  // copying.
  Picture ToPicture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Format_RGB32 so that setting a pixel is one store and painting needs no
  // conversion.
  QImage bitmap_;
  uint32_t brushColour_ = kWhite;
};

}  // namespace lumigrab
