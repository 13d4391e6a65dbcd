// Puts a calculator model behind the port registers, as if it were plugged
// into the parallel port. Every register access is one step of the model, so
// whatever the PC does, the exchange is deterministic and needs no threads.
// The same calculator answers behind both pairs. Besides sending what it is
// given, it answers the PC's screen requests as the model it is made as (a
// TI-92 unless told).
#pragma once

#include <cstdint>
#include <vector>

#include "calculator/SimulatedCalculator.h"
#include "calculator/ScreenExchange.h"
#include "calculator/ScreenResponder.h"
#include "link/Registers.h"

namespace lumigrab {

class ModelRegisters : public Registers {
 public:
  ModelRegisters() = default;
  explicit ModelRegisters(SimulatedCalculator::Options options) : calculator_(options) {}
  explicit ModelRegisters(CalculatorModel model,
                            ScreenResponder::Addressing addressing = ScreenResponder::Addressing::kOwnOnly,
                            SimulatedCalculator::Options options = {})
      : calculator_(options), responder_(model, addressing) {}
  ModelRegisters(const ModelRegisters&) = delete;
  ModelRegisters& operator=(const ModelRegisters&) = delete;

  std::string Claim(uint16_t) override { return {}; }
  uint16_t Read(uint16_t address) override;
  void Write(uint16_t address, uint16_t value) override;

  SimulatedCalculator& Calculator() { return calculator_; }
  ScreenResponder& Responder() { return responder_; }
  // In the middle of an exchange the PC started: a byte or a packet of its
  // half received, an answer waiting to go out, or a screen sent and not yet
  // answered. Whoever has the model send on its own should wait meanwhile.
  bool InExchange() const { return calculator_.Receiving() || exchange_.InExchange(); }
  // Every byte the PC has sent, oldest first.
  const std::vector<uint8_t>& Received() const { return received_; }
  uint8_t DataRegister() const { return data_; }
  uint64_t Accesses() const { return accesses_; }

 private:
  LineLevels Levels() const { return LevelsOf(data_, calculator_.Held()); }
  void Advance();

  SimulatedCalculator calculator_;
  ScreenResponder responder_;
  // Counted in accesses: an answer starts after four steps of idle lines.
  ScreenExchange<uint64_t> exchange_{responder_, 4};
  std::vector<uint8_t> received_;
  uint8_t data_ = 3;            // both lines released until the PC first writes
  uint64_t accesses_ = 0;
};

}  // namespace lumigrab
