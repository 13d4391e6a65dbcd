// The calculator's packets for the screen request: four-byte headers of
// machine id, command and a 16-bit little-endian length, then the data and
// a 16-bit little-endian sum of its bytes.
#pragma once

#include <cstdint>

inline constexpr uint8_t kPcToTi92 = 0x09;  // packets from the PC to a TI-92
inline constexpr uint8_t kTi92ToPc = 0x89;  // packets from a TI-92 to the PC

inline constexpr uint8_t kScreenCommand = 0x6D;  // "send me your screen"
inline constexpr uint8_t kAcknowledge = 0x56;
inline constexpr uint8_t kData = 0x15;
inline constexpr uint8_t kChecksumError = 0x5A;  // "send that again"

// A screen packet's data: the 240 x 128 screen at one bit a pixel.
inline constexpr int kScreenBytes = 3840;
