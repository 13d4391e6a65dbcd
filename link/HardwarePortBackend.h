// What stands behind the registers of a real parallel port: the kernel's
// ppdev driver when it gives the port, otherwise the processor's own I/O
// instructions. When neither can reach the pair, the claim says why for both.
#pragma once

#include <memory>

#include "link/PortBackend.h"

class HardwarePortBackend : public PortBackend {
 public:
  // ppdev first, direct I/O as the fallback.
  HardwarePortBackend();
  HardwarePortBackend(std::unique_ptr<PortBackend> preferred, std::unique_ptr<PortBackend> fallback);

  std::string Claim(uint16_t dataPort) override;
  uint16_t Read(uint16_t address) override;
  void Write(uint16_t address, uint16_t value) override;

 private:
  std::unique_ptr<PortBackend> preferred_;
  std::unique_ptr<PortBackend> fallback_;
  PortBackend* current_ = nullptr;  // whichever claimed the current pair
};
