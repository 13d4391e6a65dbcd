// A port whose status register reads whatever a fuzz input says, recording
// every register access so the checks can see exactly what the PC did.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "link/PortBackend.h"
#include "tests/fuzz/LineScript.h"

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

class ScriptedPort : public PortBackend {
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

// Puts a ScriptedPort for input behind the registers for the life of the
// object: the first byte chooses the pair (see PairSetupFor), the rest are
// the script's records.
class ScriptedLink {
 public:
  explicit ScriptedLink(std::span<const uint8_t> input);
  ~ScriptedLink();
  ScriptedLink(const ScriptedLink&) = delete;
  ScriptedLink& operator=(const ScriptedLink&) = delete;

  ScriptedPort& Port() { return port_; }
  // Whether ReceiveByte may reach the registers at all.
  bool PairReady() const { return setup_ == PairSetup::kLpt1 || setup_ == PairSetup::kLpt2; }

 private:
  PairSetup setup_;
  ScriptedPort port_;
};
