/*
 * Turns a packet into its wire bytes and reads one back, keeping no state between calls. Sending
 * writes the fields, then the data's CRC, then the header's sum, which covers that CRC. Reading
 * runs the other way: the header is proved first, since its size byte tells how much data to
 * expect. A caller that reads a link in two steps decodes the header alone and must then compare
 * the data's CRC itself.
 */
#include "exchange/nspire/NspirePackets.h"

#include <algorithm>

namespace lumigrab {

namespace {

constexpr uint8_t kMark[2] = {0x54, 0xFD};

void PutBig16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value >> 8);
  out[at + 1] = static_cast<uint8_t>(value);
}

uint16_t Big16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]); }

// Adds the first 15 bytes modulo 256, leaving out the last, where the sum itself is kept.
uint8_t HeaderSum(const uint8_t* header) {
  uint8_t sum = 0;
  for (size_t i = 0; i + 1 < navnet::kHeaderSize; ++i) sum = static_cast<uint8_t>(sum + header[i]);
  return sum;
}

}  // namespace

uint16_t NavNetChecksum(std::span<const uint8_t> data) {
  // Each byte enters at the top while the register's high byte moves down;
  // its low byte, folded through the polynomial's taps (bits 12, 5 and 0),
  // goes back in.
  uint16_t crc = 0;
  for (const uint8_t byte : data) {
    const uint16_t moved = static_cast<uint16_t>(byte << 8 | crc >> 8);
    const uint16_t low = crc & 0xFF;
    // Bytes 01 00 00 take the register through 0x0100 and 0x0001; then low is 1, folded is 0x1100,
    // and the result is 0x1189.
    const uint16_t folded = static_cast<uint16_t>((((low & 0x0F) << 4) ^ low) << 8);
    crc = static_cast<uint16_t>(moved ^ folded ^ (folded >> 5) ^ (folded >> 12));
  }
  return crc;
}

std::vector<uint8_t> EncodeNavNet(const NavNetPacket& packet) {
  // Cut before the CRC and size byte are made, so both describe what is sent: 300 bytes go out as
  // 254.
  const size_t size = std::min(packet.data.size(), navnet::kLargestData);
  const std::span<const uint8_t> data(packet.data.data(), size);
  std::vector<uint8_t> wire(navnet::kHeaderSize + size);
  wire[0] = kMark[0];
  wire[1] = kMark[1];
  PutBig16(wire, 2, packet.sourceAddress);
  PutBig16(wire, 4, packet.sourcePort);
  PutBig16(wire, 6, packet.destinationAddress);
  PutBig16(wire, 8, packet.destinationPort);
  PutBig16(wire, 10, NavNetChecksum(data));
  wire[12] = static_cast<uint8_t>(size);
  wire[13] = packet.acknowledge;
  wire[14] = packet.sequence;
  // Must come after every other header byte is set, as it sums them all.
  wire[15] = HeaderSum(wire.data());
  std::copy(data.begin(), data.end(), wire.begin() + navnet::kHeaderSize);
  return wire;
}

NavNetFault DecodeNavNetHeader(const std::array<uint8_t, navnet::kHeaderSize>& header, NavNetPacket& packet,
                               size_t& dataSize, uint16_t& dataChecksum) {
  dataSize = 0;
  if (header[0] != kMark[0] || header[1] != kMark[1]) return NavNetFault::kNoMark;
  if (HeaderSum(header.data()) != header[15]) return NavNetFault::kHeaderSum;
  // Only 255 can fail here, the field being one byte.
  if (header[12] > navnet::kLargestData) return NavNetFault::kTooLong;
  // Packet is untouched until the three checks pass; after a fault dataSize stays 0 and
  // dataChecksum is not set.
  packet.sourceAddress = Big16(&header[2]);
  packet.sourcePort = Big16(&header[4]);
  packet.destinationAddress = Big16(&header[6]);
  packet.destinationPort = Big16(&header[8]);
  dataChecksum = Big16(&header[10]);
  dataSize = header[12];
  packet.acknowledge = header[13];
  packet.sequence = header[14];
  packet.data.clear();
  return NavNetFault::kNone;
}

NavNetFault DecodeNavNet(std::span<const uint8_t> bytes, NavNetPacket& packet) {
  if (bytes.size() < navnet::kHeaderSize) return NavNetFault::kWrongSize;
  std::array<uint8_t, navnet::kHeaderSize> header{};
  std::copy_n(bytes.begin(), navnet::kHeaderSize, header.begin());
  size_t dataSize = 0;
  uint16_t dataChecksum = 0;
  const NavNetFault fault = DecodeNavNetHeader(header, packet, dataSize, dataChecksum);
  if (fault != NavNetFault::kNone) return fault;
  // Trailing bytes are refused too: a header claiming 3 bytes needs exactly 19 in all.
  if (bytes.size() != navnet::kHeaderSize + dataSize) return NavNetFault::kWrongSize;
  const std::span<const uint8_t> data = bytes.subspan(navnet::kHeaderSize);
  if (NavNetChecksum(data) != dataChecksum) return NavNetFault::kDataChecksum;
  // On a wrong size after a good header, or a bad CRC, packet already holds the header's fields
  // but its data is empty.
  packet.data.assign(data.begin(), data.end());
  return NavNetFault::kNone;
}

}  // namespace lumigrab
