// A link cable that hands over whole bytes, as a byte link: the cable runs
// the bit handshake itself, so each byte goes out through its send call and
// comes in through its receive.
#pragma once

#include "link/ByteLink.h"
#include "link/ByteSource.h"

class ByteSourceLink : public ByteLink {
 public:
  explicit ByteSourceLink(ByteSource& source) : source_(source) {}

  bool Send(uint8_t byte) override { return source_.SendBytes({byte}).empty(); }
  int Receive(std::chrono::milliseconds wait) override { return source_.ReceiveByteWithin(wait); }

 private:
  ByteSource& source_;
};
