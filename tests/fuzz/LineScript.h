// The status-register readings a fuzz input stands for. The records are made
// so that short inputs reach long waits and whole transfers as easily as odd
// line states:
//   0LLLLLLL LLLLLLLL SSSSSSSS   status low byte S for L+1 readings (1..32768)
//   10RRRRRR BBBBBBBB            byte B sent cleanly R+1 times (1..64)
//   11NNNNNN B0 .. BN            the next N+1 bytes sent cleanly
// A byte sent cleanly is eight bits, least significant first, each one reading
// of the bit (line B low for a 1, line A low for a 0) and four idle readings:
// what a PC in step sees during its release wait and its three settling reads.
// A record cut short by the end of the input is dropped; after the last record
// the lines stay idle (0xFFFF) for good.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumigrab {

inline constexpr uint16_t kIdleReading = 0xFFFF;
inline constexpr size_t kMaxHold = 32768;
inline constexpr size_t kMaxByteRun = 64;

class LineScript {
 public:
  explicit LineScript(std::span<const uint8_t> records) : rest_(records) {}

  // The next reading of the status register.
  uint16_t Next();
  // True once nothing but idle readings is left.
  bool Exhausted();

 private:
  // Decodes the next complete record; false when there is none.
  bool LoadRecord();
  bool RunLeft() const { return holdLeft_ > 0 || byteReading_ < bytes_.size() * 40; }

  std::span<const uint8_t> rest_;
  uint16_t holdReading_ = kIdleReading;
  size_t holdLeft_ = 0;
  std::vector<uint8_t> bytes_;
  size_t byteReading_ = 0;  // readings of bytes_ given so far, 40 per byte
};

}  // namespace lumigrab
