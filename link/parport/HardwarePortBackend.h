// What stands behind the registers of a real parallel port: the kernel's
// ppdev driver when it gives the port, otherwise the processor's own I/O
// instructions, but only where those reach the same port and no other driver
// holds it. When neither can reach the pair, the claim says why.
#pragma once

#include <memory>

#include "link/PortBackend.h"
#include "link/parport/PpdevBackend.h"

class HardwarePortBackend : public PortBackend {
 public:
  // ppdev first, direct I/O as the fallback.
  HardwarePortBackend();
  HardwarePortBackend(std::unique_ptr<PpdevBackend> preferred, std::unique_ptr<PortBackend> fallback);

  std::string Claim(uint16_t dataPort) override;
  uint16_t Read(uint16_t address) override;
  void Write(uint16_t address, uint16_t value) override;
  std::string Describe() const override;

 private:
  std::unique_ptr<PpdevBackend> preferred_;
  std::unique_ptr<PortBackend> fallback_;
  PortBackend* current_ = nullptr;  // whichever claimed the current pair
};
