// What stands behind ReadPort/WritePort: real hardware, a virtual cable or a model.
// Only the four register addresses of the two known pairs ever reach a backend.
#pragma once

#include <cstdint>
#include <string>

class PortBackend {
 public:
  virtual ~PortBackend() = default;

  // Makes the pair whose data register is at dataPort usable. Returns an empty
  // text when it is, otherwise why not, in words the user can act on. Called
  // whenever the current pair changes; no Read/Write reaches a pair that failed.
  virtual std::string Claim(uint16_t dataPort) = 0;

  // One 16-bit read of the register at address, zero-extended.
  virtual uint16_t Read(uint16_t address) = 0;

  // One 16-bit write of value to the register at address.
  virtual void Write(uint16_t address, uint16_t value) = 0;
};
