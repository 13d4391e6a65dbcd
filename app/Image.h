// The window's image control: holds the picture at its own size (240 x 128
// for a transfer, a requested screen as large as the calculator's display)
// and shows it enlarged by the window's zoom, each pixel a sharp block. A
// screen smaller than the picture area sits in its middle, framed, on a
// neutral ground; one as large fills it from the top-left corner.
#pragma once

#include <cstdint>
#include <functional>

#include <QImage>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "image/Picture.h"

namespace lumigrab {

// The ground around a screen smaller than the picture area, and its frame:
// greys a calculator never sends beside white and black, so the screen's own
// edge stays plain to see.
inline constexpr uint32_t kAroundScreen = 0xC8C8C8;
inline constexpr uint32_t kScreenFrame = 0x787878;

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
  // The room the picture needs, in the screen's own pixels: its own size, at
  // least 240 x 128 so that the window never shrinks below a TI-92's screen.
  QSize AreaSize() const;

  // 1 to 4: each pixel of the picture drawn as a block of zoom x zoom.
  void SetZoom(int zoom);
  int Zoom() const { return zoom_; }
  // The room the picture takes in the window: AreaSize times the zoom.
  QSize ShownSize() const { return AreaSize() * zoom_; }
  // Where the screen itself is drawn inside the control, in the control's pixels.
  QRect ScreenRect() const;

  // The picture as the core holds it (0xRRGGBB per pixel), for saving and
  // copying.
  Picture ToPicture() const;
  // The picture as it is held, for views that draw it elsewhere.
  const QImage& Bitmap() const { return bitmap_; }

  // Called whenever what the picture shows may have changed: a new picture,
  // a cleared one, or pixels set and then shown with ShowChanges.
  std::function<void()> changed;
  // Tells `changed` that pixels set one by one are now whole enough to show.
  void ShowChanges();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Format_RGB32 so that setting a pixel is one store and painting needs no
  // conversion.
  QImage bitmap_;
  uint32_t brushColour_ = kWhite;
  int zoom_ = 1;
};

}  // namespace lumigrab
