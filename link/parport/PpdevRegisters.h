// Reaches a parallel port through the kernel's ppdev driver (/dev/parportN),
// which a user in group lp may use without root. Either the port found for
// the chosen pair (see FindPpdevPort) or one node the user named, which then
// stands behind both pairs.
#pragma once

#include <optional>

#include "link/Registers.h"
#include "link/parport/PpdevPorts.h"

namespace lumigrab {

class PpdevRegisters : public Registers {
 public:
  explicit PpdevRegisters(PpdevPaths paths = {});
  // Always the port at node, whichever pair is chosen.
  PpdevRegisters(PpdevPaths paths, std::string node);
  ~PpdevRegisters() override;
  PpdevRegisters(const PpdevRegisters&) = delete;
  PpdevRegisters& operator=(const PpdevRegisters&) = delete;

  // Releases the port held so far, then opens and claims the one for the pair.
  std::string Claim(uint16_t dataPort) override;
  // The status register's byte, zero-extended; 0xFFFF for anything unclaimed.
  uint16_t Read(uint16_t address) override;
  void Write(uint16_t address, uint16_t value) override;
  // "/dev/parport0 at 0xD010" for the claimed port.
  std::string Describe() const override;

  // After a refused claim: whether the pair's legacy registers may still be
  // driven directly. Not when the pair stands for a port elsewhere (the
  // registers at the legacy address are not that port) nor while another
  // driver holds the port (it would be driven behind that driver's back).
  bool DirectIoMayStandIn() const { return directIoMayStandIn_; }

 private:
  std::string ClaimPort(const PpdevPort& port);
  void Release();

  PpdevPaths paths_;
  std::optional<std::string> fixedNode_;
  int fd_ = -1;
  uint16_t dataPort_ = 0;
  PpdevPort claimed_;
  bool directIoMayStandIn_ = false;
};

}  // namespace lumigrab
