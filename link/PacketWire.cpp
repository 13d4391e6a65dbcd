#include "link/PacketWire.h"

#include <cstdio>

#include "protocol/Patience.h"

namespace lumigrab {

namespace {

// Within a packet the calculator sends its bytes back to back; a gap as long
// as it would itself tolerate means it has stopped.
constexpr std::chrono::milliseconds kByteWait = kCalculatorPatience;
// Silence this long after a failure means the calculator has nothing more to send.
constexpr std::chrono::milliseconds kQuiet{100};
// The most a drain reads: the longest packet there can be.
constexpr int kMaxDrain = 4 + 0xFFFF + 2;

}  // namespace

bool PacketWire::SendPacket(uint8_t address, uint8_t command) {
  for (uint8_t byte : {address, command, uint8_t{0}, uint8_t{0}}) {
    if (!Send(byte)) return false;
  }
  return true;
}

bool PacketWire::ReceiveHeader(std::chrono::milliseconds firstWait, PacketHeader& header) {
  for (size_t i = 0; i < header.size(); ++i) {
    header[i] = Receive(i == 0 ? firstWait : kByteWait);
    if (header[i] < 0) return false;
  }
  return true;
}

bool PacketWire::ReceiveData(size_t length, std::vector<uint8_t>& data, bool& sumRight, std::string& error) {
  data.assign(length, 0);
  unsigned sum = 0;
  for (size_t i = 0; i < length; ++i) {
    const int byte = Receive(kByteWait);
    if (byte < 0) {
      error = "the screen stopped after " + std::to_string(i) + " of " + std::to_string(length) + " bytes";
      return false;
    }
    data[i] = static_cast<uint8_t>(byte);
    sum += static_cast<unsigned>(byte);
  }
  const int low = Receive(kByteWait);
  const int high = low < 0 ? -1 : Receive(kByteWait);
  if (high < 0) {
    error = "the screen's checksum did not arrive";
    return false;
  }
  sumRight = (sum & 0xFFFF) == static_cast<unsigned>(low | high << 8);
  return true;
}

void PacketWire::Drain() {
  for (int drained = 0; drained < kMaxDrain && Receive(kQuiet) >= 0; ++drained) {
  }
}

std::string Hex(const PacketHeader& header) {
  std::string text;
  for (int byte : header) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", byte & 0xFF);
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text;
}

bool IsPacket(const PacketHeader& header, uint8_t id, uint8_t command, int length) {
  return header == PacketHeader{id, command, length & 0xFF, length >> 8};
}

}  // namespace lumigrab
