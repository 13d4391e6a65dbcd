// Changes to a TI-Nspire's packets on the wire, for the tests that send a
// calculator's answers malformed: the checksums put back in step.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "exchange/nspire/NspirePackets.h"

namespace lumigrab {

// Puts the data's CRC and the header's sum back in step with an edited packet.
inline void Reseal(std::vector<uint8_t>& wire) {
  const uint16_t crc = NavNetChecksum(std::span<const uint8_t>(wire).subspan(navnet::kHeaderSize));
  wire[10] = static_cast<uint8_t>(crc >> 8);
  wire[11] = static_cast<uint8_t>(crc);
  uint8_t sum = 0;
  for (size_t i = 0; i + 1 < navnet::kHeaderSize; ++i) sum = static_cast<uint8_t>(sum + wire[i]);
  wire[15] = sum;
}

}  // namespace lumigrab
