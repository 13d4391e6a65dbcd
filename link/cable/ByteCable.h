// A link cable that runs the calculator's bit handshake itself and hands over
// whole bytes (the serial and USB cables). This is the boundary to the cable
// library: everything above it is ours and can be tried on a scripted cable.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lumigrab {

class ByteCable {
 public:
  enum class Result { kByte, kTimeOut, kFailed };

  virtual ~ByteCable() = default;

  // Opens the cable. Empty when it is ready, otherwise why not, in words the
  // user can act on. Must come back within seconds whatever is plugged in.
  virtual std::string Open() = 0;
  virtual bool IsOpen() const = 0;

  // Waits at most `wait` for one byte. kFailed means the cable itself broke
  // down; it still takes the whole wait, so a caller that asks again at once
  // never spins, unless the cable was unplugged (see Unplugged).
  virtual Result Receive(uint8_t& byte, std::chrono::milliseconds wait) = 0;

  // Fills bytes, each byte within `wait` of the one before, as Receive
  // does. Returns how many arrived whole before a time-out or a failure
  // (`result` says which; kByte when all did); a cable that cannot tell
  // how far it got says 0 then. The cable library spends far more on each
  // of its calls than on a byte, so a packet's data is taken this way.
  virtual size_t ReceiveBlock(std::span<uint8_t> bytes, std::chrono::milliseconds wait, Result& result) {
    result = Result::kByte;
    for (size_t i = 0; i < bytes.size(); ++i) {
      result = Receive(bytes[i], wait);
      if (result != Result::kByte) return i;
    }
    return bytes.size();
  }

  // Whether the cable went away (unplugged) while it was open: a Receive or
  // Send failed on it and it is no longer there. It is closed then, that
  // failed Receive came back at once, and Open tries again.
  virtual bool Unplugged() const { return false; }

  // Whether a byte has arrived that no Receive has taken yet.
  virtual bool Pending() = 0;

  // Sends bytes to the calculator. Empty when they went out, otherwise why not.
  virtual std::string Send(const std::vector<uint8_t>& bytes) = 0;

  // The cable's name as the user knows it ("GrayLink"), and the cable with
  // where it is plugged in ("the GrayLink cable on /dev/ttyUSB0").
  virtual std::string Name() const = 0;
  virtual std::string Where() const = 0;
};

}  // namespace lumigrab
