// Reaches a parallel port through the kernel's ppdev driver (/dev/parportN),
// which a user in group lp may use without root. Only the port whose base
// address is the chosen pair's data register is ever opened.
#pragma once

#include "link/PortBackend.h"
#include "link/PpdevPorts.h"

class PpdevBackend : public PortBackend {
 public:
  explicit PpdevBackend(PpdevPaths paths = {});
  ~PpdevBackend() override;
  PpdevBackend(const PpdevBackend&) = delete;
  PpdevBackend& operator=(const PpdevBackend&) = delete;

  // Releases the port held so far, then opens and claims the one for the pair.
  std::string Claim(uint16_t dataPort) override;
  // The status register's byte, zero-extended; 0xFFFF for anything unclaimed.
  uint16_t Read(uint16_t address) override;
  void Write(uint16_t address, uint16_t value) override;

 private:
  std::string ClaimPort(const PpdevPort& port);
  void Release();

  PpdevPaths paths_;
  int fd_ = -1;
  uint16_t dataPort_ = 0;
};
