// The window's image control: holds the picture at 240 x 128 and shows it
// from its top-left corner, with the part the calculator's display shows (all
// of it, or a TI-89's top-left 160 x 100 with the rest white).
#pragma once

#include <cstdint>

#include <QImage>
#include <QWidget>

#include "image/Picture.h"

class TImage : public QWidget {
 public:
  explicit TImage(QWidget* parent);

  // The colour Clear fills with.
  void SetBrushColour(uint32_t colour) { brushColour_ = colour; }
  // Fills the whole picture with the brush colour and makes all of it visible.
  void Clear();
  // Sets one pixel to an 0xRRGGBB colour; points outside the visible part are
  // ignored, so the rest stays white.
  void SetPixel(int x, int y, uint32_t colour);
  // Only the top-left width x height is the display's (clamped to the
  // picture); everything outside it turns white.
  void SetVisibleSize(int width, int height);
  int VisibleWidth() const { return visibleWidth_; }
  int VisibleHeight() const { return visibleHeight_; }

  // The picture as the core holds it (0xRRGGBB per pixel) with its visible
  // size, for saving and copying.
  Picture ToPicture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Format_RGB32 so that setting a pixel is one store and painting needs no
  // conversion.
  QImage bitmap_;
  uint32_t brushColour_ = kWhite;
  int visibleWidth_ = kPictureWidth;
  int visibleHeight_ = kPictureHeight;
};
