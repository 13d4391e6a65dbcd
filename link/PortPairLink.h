// The current port pair as a byte link: each byte goes through the bit
// handshake with clock-bounded waits.
#pragma once

#include "link/ByteLink.h"
#include "link/TimedHandshake.h"

class PortPairLink : public ByteLink {
 public:
  explicit PortPairLink(std::chrono::milliseconds transitionTimeout = kTransitionTimeout)
      : transitionTimeout_(transitionTimeout) {}

  bool Send(uint8_t byte) override { return SendByte(byte, transitionTimeout_); }
  int Receive(std::chrono::milliseconds wait) override {
    return ReceiveByteWithin(wait, transitionTimeout_);
  }

 private:
  std::chrono::milliseconds transitionTimeout_;
};
