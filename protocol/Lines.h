// The wire between the PC and the calculator: the port registers, the two
// lines the calculator signals on, and what each end writes to hold them.
#pragma once

#include <cstdint>

namespace lumigrab {

// Register addresses of the two known port pairs.
inline constexpr uint16_t kLpt1Status = 0x379;
inline constexpr uint16_t kLpt1Data = 0x378;
inline constexpr uint16_t kLpt2Status = 0x279;
inline constexpr uint16_t kLpt2Data = 0x278;

// Status register bits of the two lines; both set is the idle state.
inline constexpr int kLineA = 0x10;
inline constexpr int kLineB = 0x20;
inline constexpr int kBothLines = kLineA | kLineB;

// What the PC writes to its data register: 1 holds line A low (the answer to
// a bit on line B, or a 0 sent), 2 holds line B low (the answer to a bit on
// line A, or a 1 sent), 3 lets both go.
inline constexpr uint16_t kHoldLineA = 1;
inline constexpr uint16_t kHoldLineB = 2;
inline constexpr uint16_t kReleased = 3;

// The lines the calculator holds low, as bits.
inline constexpr uint8_t kHoldA = 0x01;  // line A, status bit 0x10
inline constexpr uint8_t kHoldB = 0x02;  // line B, status bit 0x20

// More counted polls than this within one byte is a time-out.
inline constexpr int kPollLimit = 20000;

// Line levels as both ends see them (true: high).
struct LineLevels {
  bool aHigh = true;
  bool bHigh = true;
};

// A line is high unless either end holds it: the PC through its data
// register (bit 0x02 clear pulls line A, bit 0x01 clear line B), the
// calculator through the bits it holds.
constexpr LineLevels LevelsOf(uint8_t pcData, uint8_t calculatorHeld) {
  return {.aHigh = (pcData & 0x02) != 0 && (calculatorHeld & kHoldA) == 0,
          .bHigh = (pcData & 0x01) != 0 && (calculatorHeld & kHoldB) == 0};
}

// The 16-bit status word a port shows with the given line levels: every bit
// but the two lines reads 1, so an idle port reads 0xFFFF.
constexpr uint16_t StatusWord(bool lineAHigh, bool lineBHigh) {
  return (0xFFFF & ~kBothLines) | (lineAHigh ? kLineA : 0) | (lineBHigh ? kLineB : 0);
}

}  // namespace lumigrab
