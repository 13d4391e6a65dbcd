// What a recording's frames are made of: the part where two pictures
// differ, and a picture fitted to the recording's canvas.
#pragma once

#include "image/Picture.h"

// A rectangle of picture pixels; empty when width is 0.
struct PictureRegion {
  int left = 0, top = 0, width = 0, height = 0;
  bool Empty() const { return width == 0; }
};

// Within the top-left width x height, the smallest rectangle holding every
// pixel where the two pictures differ.
PictureRegion PictureDifference(const Picture& before, const Picture& after, int width, int height);

// picture's visible part cut or padded with white to width x height, with
// that as its visible size and white beyond it.
Picture PictureOnCanvas(const Picture& picture, int width, int height);
