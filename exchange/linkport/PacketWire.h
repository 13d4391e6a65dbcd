// The link protocol's packets one at a time over a link that moves bytes:
// sending a short packet, reading a header, a data packet with its sum, and
// throwing away what a calculator still sends after a failure. The screen
// request (exchange/linkport/ScreenPackets.h) is made of these.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "link/Link.h"
#include "protocol/Calculators.h"
#include "protocol/Screen.h"

namespace lumigrab {

using PacketHeader = std::array<int, 4>;

// The link with a request's cut-off, as the packets use it: one byte at a
// time each way.
class PacketWire {
 public:
  PacketWire(Link& link, const CutOff& cutOff) : link_(link), cutOff_(cutOff) {}
  int Receive(std::chrono::milliseconds wait) { return link_.ReceiveByte(ByteWait::Within(wait), cutOff_); }
  // Each byte within wait of the one before; how many arrived.
  size_t Receive(std::span<uint8_t> bytes, std::chrono::milliseconds wait) {
    return link_.ReceiveBytes(bytes, ByteWait::Within(wait), cutOff_);
  }

  // A packet without data: all four bytes, whatever the address (the
  // calculator library sends only two to address 0, which a calculator
  // waiting for the length never takes as a whole packet), handed to the
  // link at once: on a USB cable each hand-over is a transfer of its own.
  bool SendPacket(uint8_t address, uint8_t command);
  // The four header bytes; false on silence (the first within firstWait, the
  // rest within the calculator's patience).
  bool ReceiveHeader(std::chrono::milliseconds firstWait, PacketHeader& header);
  // A packet's data and sum once its header is in. False with error set when
  // they do not arrive whole; sumRight says whether the sum matched.
  bool ReceiveData(size_t length, std::vector<uint8_t>& data, bool& sumRight, std::string& error);
  // Reads and drops whatever arrives until the link falls silent.
  void Drain();

 private:
  Link& link_;
  const CutOff& cutOff_;
};

// "89 56 00 00": a header as the user is shown it.
std::string Hex(const PacketHeader& header);
bool IsPacket(const PacketHeader& header, uint8_t id, uint8_t command, int length);
inline int Length(const PacketHeader& header) { return header[2] | header[3] << 8; }

}  // namespace lumigrab
