// The calculator's packets for the screen request: four-byte headers of
// machine id, command and a 16-bit little-endian length, then the data and
// a 16-bit little-endian sum of its bytes. Only the machine ids differ from
// one calculator of the family to the next: the table in
// protocol/Calculators.h gives the id the PC addresses each with and the id
// its own packets carry.
#pragma once

#include <cstdint>

namespace lumigrab {

inline constexpr uint8_t kScreenCommand = 0x6D;  // "send me your screen"
inline constexpr uint8_t kAcknowledge = 0x56;
inline constexpr uint8_t kData = 0x15;
inline constexpr uint8_t kChecksumError = 0x5A;  // "send that again"

// A screen packet's data: the 240 x 128 screen at one bit a pixel, whatever
// part of it the calculator's display shows.
inline constexpr int kScreenBytes = 3840;

}  // namespace lumigrab
