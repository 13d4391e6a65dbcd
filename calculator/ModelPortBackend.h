// Puts a calculator model behind the port registers, as if it were plugged
// into the parallel port. Every register access is one step of the model, so
// whatever the PC does, the exchange is deterministic and needs no threads.
// The same calculator answers behind both pairs. Besides sending what it is
// given, it answers the PC's screen requests as the model it is made as (a
// TI-92 unless told).
#pragma once

#include <cstdint>
#include <vector>

#include "calculator/CalculatorEnd.h"
#include "calculator/ScreenExchange.h"
#include "calculator/ScreenResponder.h"
#include "link/PortBackend.h"

class ModelPortBackend : public PortBackend {
 public:
  ModelPortBackend() = default;
  explicit ModelPortBackend(CalculatorEnd::Options options) : device_(options) {}
  explicit ModelPortBackend(CalculatorModel model,
                            ScreenResponder::Addressing addressing = ScreenResponder::Addressing::kOwnOnly,
                            CalculatorEnd::Options options = {})
      : device_(options), responder_(model, addressing) {}
  ModelPortBackend(const ModelPortBackend&) = delete;
  ModelPortBackend& operator=(const ModelPortBackend&) = delete;

  std::string Claim(uint16_t) override { return {}; }
  uint16_t Read(uint16_t address) override;
  void Write(uint16_t address, uint16_t value) override;

  CalculatorEnd& Device() { return device_; }
  ScreenResponder& Responder() { return responder_; }
  // In the middle of an exchange the PC started: a byte or a packet of its
  // half received, an answer waiting to go out, or a screen sent and not yet
  // answered. Whoever has the model send on its own should wait meanwhile.
  bool InExchange() const { return device_.Receiving() || exchange_.InExchange(); }
  // Every byte the PC has sent, oldest first.
  const std::vector<uint8_t>& Received() const { return received_; }
  uint8_t DataRegister() const { return data_; }
  uint64_t Accesses() const { return accesses_; }

 private:
  LineLevels Levels() const { return LevelsOf(data_, device_.Held()); }
  void Advance();

  CalculatorEnd device_;
  ScreenResponder responder_;
  // Counted in accesses: an answer starts after four steps of idle lines.
  ScreenExchange<uint64_t> exchange_{responder_, 4};
  std::vector<uint8_t> received_;
  uint8_t data_ = 3;            // both lines released until the PC first writes
  uint64_t accesses_ = 0;
};
