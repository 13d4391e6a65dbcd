// The TI-Nspire's raw packets on its own USB port (NavNet): a 16-byte
// header (a mark, addresses and ports, a CRC over the data, the data's size,
// an acknowledgement byte, a sequence number, a sum over the header), then
// at most 254 bytes of data. Encoded here for what the PC sends and read
// back with every field checked against what came, since a calculator's
// answer is outside input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lumigrab {

namespace navnet {

inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kLargestData = 254;  // a command byte and 253 bytes of its data
inline constexpr uint16_t kPcAddress = 0x6400;
inline constexpr uint16_t kCalculatorAddress = 0x6401;

// The acknowledgements' ports, then the services' the screenshot needs.
inline constexpr uint16_t kNotAcknowledgePort = 0x00D3;
inline constexpr uint16_t kAcknowledgeEarlyPort = 0x00FE;
inline constexpr uint16_t kAcknowledgePort = 0x00FF;
inline constexpr uint16_t kDeviceInfoPort = 0x4020;
inline constexpr uint16_t kScreenRlePort = 0x4024;
inline constexpr uint16_t kDisconnectPort = 0x40DE;
// The acknowledgement byte of an acknowledgement.
inline constexpr uint8_t kAcknowledged = 0x0A;

}  // namespace navnet

struct NavNetPacket {
  uint16_t sourceAddress = 0;
  uint16_t sourcePort = 0;
  uint16_t destinationAddress = 0;
  uint16_t destinationPort = 0;
  uint8_t acknowledge = 0;
  uint8_t sequence = 0;
  std::vector<uint8_t> data;  // at most navnet::kLargestData bytes

  // Whether it acknowledges (or refuses) another packet rather than carrying data.
  bool IsAcknowledgement() const {
    return sourcePort == navnet::kAcknowledgePort || sourcePort == navnet::kAcknowledgeEarlyPort ||
           sourcePort == navnet::kNotAcknowledgePort;
  }
};

// The CRC over the data the header carries, as the calculator library
// computes it for the PC's packets (and so as the calculator takes it):
// CCITT's polynomial, from zero, a byte at a time; 0 for no data.
uint16_t NavNetChecksum(std::span<const uint8_t> data);

// The bytes on the wire; data past navnet::kLargestData is not sent.
std::vector<uint8_t> EncodeNavNet(const NavNetPacket& packet);

// Why a header or a packet read back is not one (empty when it is).
enum class NavNetFault {
  kNone,
  kNoMark,       // not the 54 FD a packet starts with
  kHeaderSum,    // the header's sum does not match it
  kTooLong,      // it claims more data than a packet holds
  kWrongSize,    // fewer or more bytes came than it claims
  kDataChecksum,  // the data's CRC does not match it
};

// Reads a header into packet (its data left empty); dataSize: the data
// bytes that follow it, never past navnet::kLargestData; dataChecksum: the
// CRC they must have.
NavNetFault DecodeNavNetHeader(const std::array<uint8_t, navnet::kHeaderSize>& header, NavNetPacket& packet,
                               size_t& dataSize, uint16_t& dataChecksum);

// Reads a whole packet from bytes, which must hold it exactly.
NavNetFault DecodeNavNet(std::span<const uint8_t> bytes, NavNetPacket& packet);

}  // namespace lumigrab
