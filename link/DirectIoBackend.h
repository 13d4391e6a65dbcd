// Reaches the parallel port's registers with the processor's own I/O
// instructions, after asking the kernel for the right with ioperm().
#pragma once

#include "link/PortBackend.h"

class DirectIoBackend : public PortBackend {
 public:
  std::string Claim(uint16_t dataPort) override;
  uint16_t Read(uint16_t address) override;
  void Write(uint16_t address, uint16_t value) override;

 private:
  bool Granted(uint16_t address) const;

  // Address of the data register whose range the right was granted for; 0 for none.
  uint16_t grantedPair_ = 0;
};
