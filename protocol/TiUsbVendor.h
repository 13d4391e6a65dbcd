// Texas Instruments' USB vendor id, under which every link cable and
// calculator it makes is listed.
#pragma once

#include <cstdint>

namespace lumigrab {

inline constexpr uint16_t kTiUsbVendor = 0x0451;

}  // namespace lumigrab
