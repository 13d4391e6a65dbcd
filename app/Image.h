// The window's image control: holds the picture at 240 x 128 and shows it
// from its top-left corner.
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
  // Fills the whole picture with the brush colour.
  void Clear();
  // Sets one pixel to an 0xRRGGBB colour; points outside the picture are ignored.
  void SetPixel(int x, int y, uint32_t colour);

  // The picture as the core holds it (0xRRGGBB per pixel), for saving.
  Picture ToPicture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Format_RGB32 so that setting a pixel is one store and painting needs no
  // conversion.
  QImage bitmap_;
  uint32_t brushColour_ = kWhite;
};
