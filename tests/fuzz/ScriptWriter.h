// Writes fuzz inputs for the link fuzzers in LineScript's record form: how
// the seed corpus turns transfers and recorded line states into inputs.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lumigrab {

class ScriptWriter {
 public:
  // setupByte chooses the pair (see PairSetupFor).
  explicit ScriptWriter(uint8_t setupByte) : input_{setupByte} {}

  // The status low byte held for a number of readings.
  ScriptWriter& Hold(uint8_t status, size_t readings);
  // Recorded status readings, as runs of equal low bytes.
  ScriptWriter& Readings(std::span<const uint16_t> readings);
  // Bytes sent cleanly: runs of one value as repeat records, the rest as lists.
  ScriptWriter& Bytes(std::span<const uint8_t> bytes);

  const std::vector<uint8_t>& Input() const { return input_; }

 private:
  void List(std::span<const uint8_t> bytes);

  std::vector<uint8_t> input_;
};

}  // namespace lumigrab
