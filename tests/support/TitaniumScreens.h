// A TI-89 Titanium's screen buffer for the tests of its own USB port: a
// pattern with no two rows alike, and the picture the program should make of
// its top-left part.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image/Picture.h"
#include "tests/support/TitaniumCalculator.h"

namespace lumigrab {

inline TitaniumCalculator::Screen TitaniumPattern() {
  TitaniumCalculator::Screen screen;
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>(i * 13 + i / 30);
  return screen;
}

// The buffer's top-left width x height as one layer.
inline Picture TitaniumPicture(const TitaniumCalculator::Screen& screen, int width, int height) {
  Picture picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (screen[static_cast<size_t>(y * 30 + x / 8)] & (0x80 >> (x % 8))) picture.At(x, y) = 0x000000;
  return picture;
}

}  // namespace lumigrab
