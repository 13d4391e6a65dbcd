// A link that hands over whole bytes rather than register access: what
// ReceiveByte asks when a serial or USB link cable stands behind the port.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // One byte from the calculator, 0..255, or -1 when none came in time.
  virtual int ReceiveByte() = 0;

  // One byte within `wait`, for exchanges the PC starts (a request and its
  // answer), where the wait is the caller's; -1 when none came. Afterwards
  // ReceiveByte waits for a transfer as from idle.
  virtual int ReceiveByteWithin(std::chrono::milliseconds wait) = 0;

  // Sends bytes to the calculator. Empty when they went out, otherwise why not.
  virtual std::string SendBytes(const std::vector<uint8_t>& bytes) = 0;
};
