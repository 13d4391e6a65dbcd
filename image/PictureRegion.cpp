#include "image/PictureRegion.h"

#include <algorithm>

namespace lumigrab {

PictureRegion PictureDifference(const Picture& before, const Picture& after) {
  const int width = std::min(before.Width(), after.Width());
  const int height = std::min(before.Height(), after.Height());
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (before.At(x, y) != after.At(x, y)) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

Picture PictureOnCanvas(const Picture& picture, int width, int height) {
  if (picture.Width() == width && picture.Height() == height) return picture;
  Picture fitted(width, height);
  const int shownWidth = std::min(fitted.Width(), picture.Width());
  const int shownHeight = std::min(fitted.Height(), picture.Height());
  for (int y = 0; y < shownHeight; ++y)
    for (int x = 0; x < shownWidth; ++x) fitted.At(x, y) = picture.At(x, y);
  return fitted;
}

}  // namespace lumigrab
