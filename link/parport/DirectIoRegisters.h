// Reaches the parallel port's registers with the processor's own I/O
// instructions, after asking the kernel for the right with ioperm().
#pragma once

#include "link/Registers.h"

namespace lumigrab {

class DirectIoRegisters : public Registers {
 public:
  // How the right is asked for: ioperm() itself, or a stand-in in tests.
  using PermissionCall = int (*)(unsigned long from, unsigned long count, int turnOn);

  DirectIoRegisters();
  explicit DirectIoRegisters(PermissionCall askPermission);

  std::string Claim(uint16_t dataPort) override;
  uint16_t Read(uint16_t address) override;
  void Write(uint16_t address, uint16_t value) override;
  // "I/O ports 0x378-0x37A, reached directly" once granted.
  std::string Describe() const override;

 private:
  bool Granted(uint16_t address) const;

  PermissionCall askPermission_;
  // Address of the data register whose range the right was granted for; 0 for none.
  uint16_t grantedPair_ = 0;
};

}  // namespace lumigrab
