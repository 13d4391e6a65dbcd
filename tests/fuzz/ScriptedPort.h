// A port whose status register reads whatever a fuzz input says, recording
// every register access so the checks can see exactly what the PC did, and
// the link the fuzzers receive through, whose every receive is checked.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "link/HandshakeLink.h"
#include "link/Registers.h"
#include "tests/fuzz/LineScript.h"

namespace lumigrab {

struct PortAccess {
  bool write = false;
  uint16_t address = 0;
  uint16_t value = 0;  // the value read or written
};

// How the first input byte sets up the link before the readings start.
enum class PairSetup { kLpt1, kLpt2, kNoPair, kRefused };
PairSetup PairSetupFor(uint8_t setupByte);

// Room for the accesses of one ReceiveByte call at its longest.
inline constexpr size_t kAccessesPerCall = 20041 + 16;

class ScriptedPort : public Registers {
 public:
  ScriptedPort(std::span<const uint8_t> records, bool refuse)
      : script_(records), refuse_(refuse) {
    accesses_.reserve(kAccessesPerCall);
  }

  std::string Claim(uint16_t) override { return refuse_ ? "refused by the test port" : ""; }
  uint16_t Read(uint16_t address) override;
  void Write(uint16_t address, uint16_t value) override;

  bool Exhausted() { return script_.Exhausted(); }
  std::vector<PortAccess>& Accesses() { return accesses_; }

 private:
  LineScript script_;
  bool refuse_;
  uint16_t data_ = 0;
  std::vector<PortAccess> accesses_;
};

// The handshake link on a ScriptedPort for input: the first byte chooses the
// pair (see PairSetupFor), the rest are the script's records. Every receive,
// the fuzzer's own or the reception cycle's, goes to the handshake link and
// is checked (tests/fuzz/ByteCallCheck.h) while the calls are watched; the
// pair's set-up, a missing or refused pair included, is the handshake
// link's, so this link's own entry is always chosen.
class ScriptedLink : public Link {
 public:
  explicit ScriptedLink(std::span<const uint8_t> input);

  ScriptedPort& Port() { return port_; }
  // Whether a receive may reach the registers at all.
  bool PairReady() const { return setup_ == PairSetup::kLpt1 || setup_ == PairSetup::kLpt2; }
  uint16_t StatusAddress() const { return setup_ == PairSetup::kLpt2 ? kLpt2Status : kLpt1Status; }
  uint16_t DataAddress() const { return setup_ == PairSetup::kLpt2 ? kLpt2Data : kLpt1Data; }

 protected:
  std::string Connect() override { return {}; }
  int Receive(const ByteWait& wait, const CutOff& cutOff) override;
  std::string Send(const std::vector<uint8_t>& bytes, const CutOff& cutOff) override {
    return handshake_.SendBytes(bytes, cutOff);
  }

 private:
  PairSetup setup_;
  ScriptedPort port_;
  HandshakeLink handshake_{port_};
};

}  // namespace lumigrab
