// The TI-Nspire's far ends for the tests: the classic's sixteen greys and the
// CX's colours, each with how it describes itself on the bus and what it
// shows (tests/support/NspireCalculator.h speaks for it).
#pragma once

#include <string>
#include <vector>

#include "tests/support/UsbCalculatorEnds.h"

namespace lumigrab {

// A 320 x 240 grey screen of broad bands, which the run-length code
// repeats, crossed by a strip of every level, which it gives as it is.
inline Screen GreyPattern(int seed = 0) {
  Screen screen{320, 240, PixelFormat::kGrey4, std::vector<uint8_t>(160 * 240)};
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 160; ++x) {
      const int level = (y / 16 + seed) % 16;
      const bool strip = x >= 60 && x < 100;
      const int left = strip ? (x + y) % 16 : level;
      const int right = strip ? (x * 3 + y + 7) % 16 : level;
      screen.bytes[static_cast<size_t>(y * 160 + x)] = static_cast<uint8_t>(left << 4 | right);
    }
  return screen;
}

struct NspireEnd {
  std::string name;         // the program's name for it
  std::string productName;  // what the calculator calls itself
  FakeUsbIdentity identity;
  Screen screen;
};

inline std::vector<NspireEnd> NspireEnds() {
  return {
      {"TI-Nspire", "TI-Nspire", {0xe012, 0x0100, "TI-Nspire Handheld"}, GreyPattern()},
      {"TI-Nspire CX", "TI-Nspire CX", {0xe012, 0x0100, "TI-Nspire Handheld"}, ColourPattern(11, 5)},
  };
}

}  // namespace lumigrab
