#include "exchange/linkport/PacketWire.h"

#include <algorithm>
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
// A packet's data is asked of the link this much at a time: few enough
// calls that what each costs the cable library does not count, and a
// stop in the middle still said to within this many bytes.
constexpr size_t kDataBlock = 256;

}  // namespace

bool PacketWire::SendPacket(uint8_t address, uint8_t command) {
  return link_.SendBytes({address, command, 0, 0}, cutOff_).empty();
}

bool PacketWire::ReceiveHeader(std::chrono::milliseconds firstWait, PacketHeader& header) {
  header[0] = Receive(firstWait);
  if (header[0] < 0) return false;
  std::array<uint8_t, 3> rest{};
  if (Receive(rest, kByteWait) != rest.size()) return false;
  for (size_t i = 0; i < rest.size(); ++i) header[i + 1] = rest[i];
  return true;
}

bool PacketWire::ReceiveData(size_t length, std::vector<uint8_t>& data, bool& sumRight, std::string& error) {
  data.assign(length, 0);
  for (size_t at = 0; at < length;) {
    const std::span<uint8_t> block(data.data() + at, std::min(kDataBlock, length - at));
    const size_t got = Receive(block, kByteWait);
    if (got < block.size()) {
      error = "the screen stopped after " + std::to_string(at + got) + " of " + std::to_string(length) + " bytes";
      return false;
    }
    at += got;
  }
  std::array<uint8_t, 2> checksum{};
  if (Receive(checksum, kByteWait) != checksum.size()) {
    error = "the screen's checksum did not arrive";
    return false;
  }
  unsigned sum = 0;
  for (uint8_t byte : data) sum += byte;
  sumRight = (sum & 0xFFFF) == static_cast<unsigned>(checksum[0] | checksum[1] << 8);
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
