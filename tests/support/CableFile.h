// What a fresh virtual cable file holds, byte for byte, for tests that
// compare a cable file with it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "link/virtual/VirtualCable.h"

namespace lumigrab {

inline std::vector<uint8_t> FreshCable() {
  std::vector<uint8_t> bytes(kCableFileSize, 0);
  std::copy(kCableMagic, kCableMagic + 8, bytes.begin());
  bytes[kCableDataOffset] = 3;
  return bytes;
}

}  // namespace lumigrab
