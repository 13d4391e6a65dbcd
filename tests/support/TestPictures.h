// A screen for the tests that uses every grey level, so that each layer count
// has to round many of them.
#pragma once

#include "image/Picture.h"

namespace lumigrab {

inline Picture AllGreys() {
  Picture picture;
  for (int y = 0; y < kPictureHeight; ++y)
    for (int x = 0; x < kPictureWidth; ++x)
      picture.At(x, y) = 0x010101u * static_cast<uint32_t>((x + 7 * y) % 256);
  return picture;
}

}  // namespace lumigrab
