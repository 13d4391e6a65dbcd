// A link that moves whole bytes both ways, for exchanges the PC starts (a
// request and the calculator's answer). The port pair runs the bit handshake
// behind it; a cable that does the handshake itself can stand behind it too.
#pragma once

#include <chrono>
#include <cstdint>

class ByteLink {
 public:
  virtual ~ByteLink() = default;

  // Sends one byte; false when the calculator did not take it in time.
  virtual bool Send(uint8_t byte) = 0;

  // Waits up to `wait` for a byte to start arriving and receives it. Returns
  // 0..255, or -1 when none came or it did not arrive whole.
  virtual int Receive(std::chrono::milliseconds wait) = 0;
};
