// What stands behind ReadPort/WritePort: real hardware, a virtual cable or a model.
// Only the four register addresses of the two known pairs ever reach a backend.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class ByteSource;
class ScreenSource;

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

  // A link that hands over whole bytes (a serial or USB cable, which runs the
  // bit handshake itself) answers ReceiveByte in place of the registers;
  // nullptr for a link reached through the registers.
  virtual ByteSource* Bytes() { return nullptr; }

  // A link that fetches the screen through a calculator library of its own
  // answers screen requests in place of the link protocol's exchange;
  // nullptr for every link that carries that exchange's bytes.
  virtual ScreenSource* Screens() { return nullptr; }

  // Whether WaitForLineChange can sleep until the lines change: true for a
  // link that is told of each change (a virtual cable); a register link can
  // only be polled.
  virtual bool CanWaitForLineChange() const { return false; }
  // Sleeps until the lines differ from what the last status read saw, or
  // for at most limit. False at once where the link cannot wait so.
  virtual bool WaitForLineChange(std::chrono::milliseconds limit) {
    (void)limit;
    return false;
  }

  // Why the link went away for good (a virtual cable whose file was cut
  // short); empty while it works. Such a link reads idle from then on.
  virtual std::string LostReason() const { return {}; }
  // The same for the window's status bar, where it reads as a failed
  // opening would ("No access to SilverLink: the cable was unplugged").
  virtual std::string LostStatus() const { return LostReason(); }

  // What stands behind the claimed pair, for the user ("/dev/parport0 at
  // 0xD010"); empty when there is nothing worth saying.
  virtual std::string Describe() const { return {}; }

  // The name the user knows this link by when it is not the port list's own
  // entry ("SilverLink"); empty for LPT1 and LPT2 themselves.
  virtual std::string LinkName() const { return {}; }
};
