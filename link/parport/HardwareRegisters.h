// What stands behind the registers of a real parallel port: the kernel's
// ppdev driver when it gives the port, otherwise the processor's own I/O
// instructions, but only where those reach the same port and no other driver
// holds it. When neither can reach the pair, the claim says why.
#pragma once

#include <memory>

#include "link/Registers.h"
#include "link/parport/PpdevRegisters.h"

namespace lumigrab {

class HardwareRegisters : public Registers {
 public:
  // ppdev first, direct I/O as the fallback.
  HardwareRegisters();
  HardwareRegisters(std::unique_ptr<PpdevRegisters> preferred, std::unique_ptr<Registers> fallback);

  std::string Claim(uint16_t dataPort) override;
  uint16_t Read(uint16_t address) override;
  void Write(uint16_t address, uint16_t value) override;
  std::string Describe() const override;

 private:
  std::unique_ptr<PpdevRegisters> preferred_;
  std::unique_ptr<Registers> fallback_;
  Registers* current_ = nullptr;  // whichever claimed the current pair
};

}  // namespace lumigrab
