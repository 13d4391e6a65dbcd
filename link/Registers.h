// The parallel port's register pair as something answers it: real hardware
// (ppdev, direct I/O), the PC's end of a virtual cable, or a calculator model.
// The handshake link (link/HandshakeLink.h) is the only one that reads and
// writes them, and only ever at the four addresses of the two known pairs.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace lumigrab {

class Registers {
 public:
  virtual ~Registers() = default;

  // Makes the pair whose data register is at dataPort usable. Returns an empty
  // text when it is, otherwise why not, in words the user can act on. Called
  // whenever the chosen pair changes; no Read/Write reaches a pair that failed.
  virtual std::string Claim(uint16_t dataPort) = 0;

  // One 16-bit read of the register at address, zero-extended.
  virtual uint16_t Read(uint16_t address) = 0;

  // One 16-bit write of value to the register at address.
  virtual void Write(uint16_t address, uint16_t value) = 0;

  // What stands behind the claimed pair, for the user ("/dev/parport0 at
  // 0xD010"); empty when there is nothing worth saying.
  virtual std::string Describe() const { return {}; }

  // What only some can do. A virtual cable is told of each change of its
  // lines, so a caller may sleep until they change instead of polling; real
  // registers can only be polled.
  virtual bool CanWaitForLineChange() const { return false; }
  // Sleeps until the lines differ from what the last status read saw, or for
  // at most limit. False at once where the registers cannot wait so.
  virtual bool WaitForLineChange(std::chrono::milliseconds limit) {
    (void)limit;
    return false;
  }
  // Which transfer the calculator is in, where the registers can tell (a
  // virtual cable's transfer counter): a change while a transfer is received
  // means the calculator started another. Always 0 where they cannot.
  virtual uint32_t TransferNumber() const { return 0; }
  // Why the registers went away for good (a virtual cable whose file was cut
  // short); empty while they work. They read idle from then on.
  virtual std::string LostReason() const { return {}; }
};

}  // namespace lumigrab
