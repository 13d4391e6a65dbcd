/*
 * Encodes line states and bytes as the records LineScript decodes, appending them to input_ after
 * the setup byte, so the order of the chained calls is the order of playback.
 */
#include "tests/fuzz/ScriptWriter.h"

#include <algorithm>

#include "tests/fuzz/LineScript.h"

namespace lumigrab {

namespace {

// A run shorter than this costs less inside a list record.
constexpr size_t kShortestRepeat = 3;

}  // namespace

ScriptWriter& ScriptWriter::Hold(uint8_t status, size_t readings) {
  while (readings > 0) {
    const size_t count = std::min(readings, kMaxHold);
    // Storing count - 1 keeps the top bit clear even at kMaxHold; 20002 readings become 4E 21 and
    // the status.
    input_.push_back(uint8_t((count - 1) >> 8));
    input_.push_back(uint8_t((count - 1) & 0xFF));
    input_.push_back(status);
    readings -= count;
  }
  return *this;
}

ScriptWriter& ScriptWriter::Readings(std::span<const uint16_t> readings) {
  size_t start = 0;
  while (start < readings.size()) {
    // Only the low byte is stored; LineScript puts 0xFF back above it.
    const uint8_t status = readings[start] & 0xFF;
    size_t end = start + 1;
    while (end < readings.size() && (readings[end] & 0xFF) == status) ++end;
    Hold(status, end - start);
    start = end;
  }
  return *this;
}

void ScriptWriter::List(std::span<const uint8_t> bytes) {
  for (size_t start = 0; start < bytes.size(); start += kMaxByteRun) {
    const size_t count = std::min(bytes.size() - start, kMaxByteRun);
    input_.push_back(uint8_t(0xC0 | (count - 1)));
    input_.insert(input_.end(), bytes.begin() + start, bytes.begin() + start + count);
  }
}

ScriptWriter& ScriptWriter::Bytes(std::span<const uint8_t> bytes) {
  size_t listStart = 0, start = 0;
  while (start < bytes.size()) {
    size_t end = start + 1;
    while (end < bytes.size() && bytes[end] == bytes[start]) ++end;
    if (end - start >= kShortestRepeat) {
      // Bytes from listStart on are still unwritten and must precede the repeat: 5 5 7 7 7 7 gives
      // C1 05 05 83 07.
      List(bytes.subspan(listStart, start - listStart));
      for (size_t left = end - start; left > 0;) {
        const size_t count = std::min(left, kMaxByteRun);
        input_.push_back(uint8_t(0x80 | (count - 1)));
        input_.push_back(bytes[start]);
        left -= count;
      }
      listStart = end;
    }
    start = end;
  }
  // Writes what follows the last repeat; an empty tail adds no record.
  List(bytes.subspan(listStart));
  return *this;
}

}  // namespace lumigrab
