// A TI-89 Titanium at the far end of its own USB port: the newer USB
// protocol's calculator (tests/support/DusbCalculator.h) whose one parameter
// is its 240 x 128 screen buffer.
#pragma once

#include <array>
#include <cstdint>

#include "tests/support/DusbCalculator.h"

namespace lumigrab {

namespace titanium = dusb;

class TitaniumCalculator : public DusbCalculator {
 public:
  using Screen = std::array<uint8_t, 3840>;

  explicit TitaniumCalculator(const Screen& screen, size_t packetSize = 64)
      : DusbCalculator({{dusb::kScreenParameter, {screen.begin(), screen.end()}}}, packetSize) {}
};

}  // namespace lumigrab
