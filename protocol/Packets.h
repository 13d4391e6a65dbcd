// The calculator's packets for the screen request: four-byte headers of
// machine id, command and a 16-bit little-endian length, then the data and
// a 16-bit little-endian sum of its bytes. Only the machine ids and the
// screen's size differ from one calculator to the next: the table in
// protocol/Calculators.h gives the id the PC addresses each with and the id
// its own packets carry.
#pragma once

#include <cstdint>

namespace lumigrab {

inline constexpr uint8_t kScreenCommand = 0x6D;  // "send me your screen"
inline constexpr uint8_t kAcknowledge = 0x56;
inline constexpr uint8_t kData = 0x15;
inline constexpr uint8_t kChecksumError = 0x5A;  // "send that again"
inline constexpr uint8_t kReadyCheck = 0x68;     // "are you there?"
inline constexpr uint8_t kVersionRequest = 0x2D;
inline constexpr uint8_t kContinue = 0x09;       // "go on, send it"

// The address a packet to whichever calculator is there goes to.
inline constexpr uint8_t kAnyCalculator = 0x00;

// A 68k screen packet's data: the 240 x 128 screen at one bit a pixel, whatever
// part of it the calculator's display shows.
inline constexpr int kScreenBytes = 3840;

}  // namespace lumigrab
