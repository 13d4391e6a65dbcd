// Byte strings for the screen request tests: joining them, and the fixed
// packets either end sends.
#pragma once

#include <cstdint>
#include <vector>

namespace lumigrab {

using Bytes = std::vector<uint8_t>;

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Bytes Prefix(const Bytes& bytes, size_t count) {
  return Bytes(bytes.begin(), bytes.begin() + count);
}

inline const Bytes kRequest = {0x09, 0x6D, 0x00, 0x00};
inline const Bytes kPcAck = {0x09, 0x56, 0x00, 0x00};
inline const Bytes kResend = {0x09, 0x5A, 0x00, 0x00};
inline const Bytes kCalculatorAck = {0x89, 0x56, 0x00, 0x00};

}  // namespace lumigrab
