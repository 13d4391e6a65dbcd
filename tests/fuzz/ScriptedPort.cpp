#include "tests/fuzz/ScriptedPort.h"

#include "tests/fuzz/ByteCallCheck.h"

namespace lumigrab {

PairSetup PairSetupFor(uint8_t setupByte) {
  // Rare values for the two set-ups where the registers must stay untouched,
  // so most inputs exercise the handshake.
  if (setupByte == 0xFE) return PairSetup::kNoPair;
  if (setupByte == 0xFF) return PairSetup::kRefused;
  return (setupByte & 1) ? PairSetup::kLpt2 : PairSetup::kLpt1;
}

uint16_t ScriptedPort::Read(uint16_t address) {
  const bool status = address == kLpt1Status || address == kLpt2Status;
  const uint16_t value = status ? script_.Next() : data_;
  accesses_.push_back({false, address, value});
  return value;
}

void ScriptedPort::Write(uint16_t address, uint16_t value) {
  data_ = value;
  accesses_.push_back({true, address, value});
}

namespace {

std::span<const uint8_t> Records(std::span<const uint8_t> input) {
  return input.empty() ? input : input.subspan(1);
}

}  // namespace

ScriptedLink::ScriptedLink(std::span<const uint8_t> input)
    : setup_(PairSetupFor(input.empty() ? 0 : input[0])),
      port_(Records(input), setup_ == PairSetup::kRefused) {
  Open();
  // The handshake link starts from the unchosen pair, as the program does, then chooses.
  if (setup_ == PairSetup::kLpt2) handshake_.SelectPort(1);
  else if (setup_ != PairSetup::kNoPair) handshake_.SelectPort(0);
}

int ScriptedLink::Receive(const ByteWait& wait, const CutOff& cutOff) {
  return CheckedCall(*this, [&] { return handshake_.ReceiveByte(wait, cutOff); });
}

}  // namespace lumigrab
