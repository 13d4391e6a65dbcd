// What a recording's frames are made of: the part where two pictures
// differ, and a picture fitted to the recording's canvas.
#pragma once

#include "image/Picture.h"

namespace lumigrab {

// A rectangle of picture pixels; empty when width is 0.
struct PictureRegion {
  int left = 0, top = 0, width = 0, height = 0;
  bool Empty() const { return width == 0; }
};

// The smallest rectangle holding every pixel where two pictures of the same
// size differ.
PictureRegion PictureDifference(const Picture& before, const Picture& after);

// picture cut or padded with white to width x height, from the top left: a
// TI-89's display out of its buffer, or a small screen on a larger canvas.
Picture PictureOnCanvas(const Picture& picture, int width, int height);

}  // namespace lumigrab
