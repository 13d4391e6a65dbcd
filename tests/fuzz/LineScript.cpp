/*
 * Turns fuzz records into register readings, one record at a time: Next asks Exhausted, which
 * calls LoadRecord until a run has readings left, then hands out one reading of the held status or
 * of the bytes sent cleanly.
 */
#include "tests/fuzz/LineScript.h"

namespace lumigrab {

namespace {

constexpr int kReadingsPerBit = 5;
// RunLeft in the header has this 40 as a literal, so the two must change together.
constexpr int kReadingsPerByte = 8 * kReadingsPerBit;

// The reading at the start of a cleanly sent bit: one line low, all else high.
uint16_t BitReading(bool one) { return one ? 0xFFDF : 0xFFEF; }

}  // namespace

bool LineScript::LoadRecord() {
  bytes_.clear();
  byteReading_ = 0;
  holdLeft_ = 0;
  if (rest_.empty()) return false;
  const uint8_t head = rest_[0];
  if ((head & 0x80) == 0) {
    if (rest_.size() < 3) return false;
    holdLeft_ = ((size_t(head) << 8) | rest_[1]) + 1;
    holdReading_ = uint16_t(0xFF00 | rest_[2]);
    rest_ = rest_.subspan(3);
    return true;
  }
  const size_t count = (head & 0x3F) + 1;
  if ((head & 0x40) == 0) {
    if (rest_.size() < 2) return false;
    bytes_.assign(count, rest_[1]);
    rest_ = rest_.subspan(2);
    return true;
  }
  if (rest_.size() < 1 + count) return false;
  bytes_.assign(rest_.begin() + 1, rest_.begin() + 1 + count);
  rest_ = rest_.subspan(1 + count);
  return true;
}

bool LineScript::Exhausted() {
  while (!RunLeft()) {
    if (!LoadRecord()) {
      // Dropping what is left of a cut record keeps later calls returning true.
      rest_ = {};
      return true;
    }
  }
  return false;
}

uint16_t LineScript::Next() {
  if (Exhausted()) return kIdleReading;
  if (holdLeft_ > 0) {
    --holdLeft_;
    return holdReading_;
  }
  // Reading 45 is byte 1, offset 5: the first reading of that byte's bit 1.
  const size_t byte = byteReading_ / kReadingsPerByte;
  const size_t withinByte = byteReading_ % kReadingsPerByte;
  ++byteReading_;
  if (withinByte % kReadingsPerBit != 0) return kIdleReading;
  const int bit = int(withinByte / kReadingsPerBit);
  return BitReading((bytes_[byte] >> bit) & 1);
}

}  // namespace lumigrab
