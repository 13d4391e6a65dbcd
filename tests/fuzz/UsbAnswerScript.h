// The far end of a calculator on its own USB port whose answers the fuzz
// input steers. An honest far end (the newer protocol's or the Nspire's
// from tests/support) takes every transfer the PC writes, so that it stays
// in step with the PC; one record of the input then says what the PC gets
// back instead of, or besides, the honest answer:
//
//   op % 8 == 0  the honest answer
//             1  the honest answer with one byte set: u16 position (modulo
//                the answer's length), the byte
//             2  the honest answer cut after its first n bytes: n
//             3  packets of the input's own instead: n (0..64), n bytes
//             4  nothing at all, so the PC's read times out (twice at most;
//                after that the honest answer)
//             5  the honest answer and then packets of the input's: n, n bytes
//             6  the calculator pulled out before the PC reads again
//             7  the calculator changed (FarEnd::Change reads what), then
//                the honest answer
//
// After the last record every answer is honest.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "tests/support/FakeUsbFarEnd.h"
#include "tests/support/NspireCalculatorEnds.h"

namespace lumigrab {

// The input, read a byte or a number at a time; zeros past its end.
class FuzzInput {
 public:
  explicit FuzzInput(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool Done() const { return at_ >= bytes_.size(); }
  uint8_t Byte() { return Done() ? 0 : bytes_[at_++]; }
  uint16_t Number() { return static_cast<uint16_t>(Byte() << 8 | Byte()); }
  std::vector<uint8_t> Bytes(size_t count);

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

// An honest far end and the changes the input may make to it.
class FarEnd {
 public:
  using Packet = std::vector<uint8_t>;
  virtual ~FarEnd() = default;
  virtual std::vector<Packet> FromPc(std::span<const uint8_t> transfer) = 0;
  virtual void Change(FuzzInput& input) = 0;
};

// A calculator of the newer protocol: the input may set its screen
// parameter or its product name, have it ask for a buffer of its own size,
// or delay its answers.
std::unique_ptr<FarEnd> DusbFarEnd(const UsbCalculatorEnd& end);
// An Nspire: the input may set the bits a pixel it tells, the size it
// announces, or the screen it shows.
std::unique_ptr<FarEnd> NspireFarEnd(const NspireEnd& end);

class UsbAnswerScript {
 public:
  // Answers each transfer the device is written: the device must go (and
  // with it its threads) before this does.
  UsbAnswerScript(FakeUsbFarEnd& device, std::unique_ptr<FarEnd> farEnd, FuzzInput& input);

 private:
  void Answer(const std::vector<uint8_t>& transfer);
  void SendInputPackets();

  FakeUsbFarEnd& device_;
  std::unique_ptr<FarEnd> farEnd_;
  FuzzInput& input_;
  std::mutex mutex_;
  int silences_ = 0;
  bool unplugged_ = false;
};

}  // namespace lumigrab
