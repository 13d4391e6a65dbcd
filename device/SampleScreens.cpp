#include "device/SampleScreens.h"

namespace {

Picture Checkerboard() {
  Picture picture;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      if (((x / 8) + (y / 8)) % 2 == 0) picture.At(x, y) = 0x000000;
  return picture;
}

Picture Stripes(int greys) {
  Picture picture;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const int level = 255 - 255 * (x * greys / kPictureWidth) / (greys - 1);
      picture.At(x, y) = 0x010101u * static_cast<uint32_t>(level);
    }
  return picture;
}

}  // namespace

std::vector<DemoPicture> SampleScreens() {
  return {{Checkerboard(), 1}, {Stripes(4), 2}, {Stripes(8), 3}};
}
