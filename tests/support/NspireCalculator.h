// A TI-Nspire (classic or CX, with an operating system the calculator
// library knows) at the far end of its own USB port, as the library meets it
// for a screenshot: raw NavNet packets (a 16-byte header, then up to 254
// bytes of a command byte and its data), each data packet acknowledged by
// the other side before the next one goes, the device-information service
// telling the model and its screen, the RLE screenshot service sending the
// screen as a header and then its run-length code, and each session ended
// by a disconnect the calculator acknowledges. Bytes in, packets out, like
// the newer protocol's far end (tests/support/DusbCalculator.h).
#pragma once

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "protocol/Screen.h"

namespace lumigrab {

namespace nspire {

inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kLargestData = 254;  // a command byte and 253 bytes of its data
inline constexpr uint16_t kPcAddress = 0x6400;
inline constexpr uint16_t kCalculatorAddress = 0x6401;

// Ports: the acknowledgements', then the services'.
inline constexpr uint16_t kNotAcknowledgePort = 0x00D3;
inline constexpr uint16_t kAcknowledgePort = 0x00FF;
inline constexpr uint16_t kAddressPort = 0x4003;
inline constexpr uint16_t kDeviceInfoPort = 0x4020;
inline constexpr uint16_t kScreenRlePort = 0x4024;
inline constexpr uint16_t kLoginPort = 0x4050;
inline constexpr uint16_t kDisconnectPort = 0x40DE;

// Device-information commands.
inline constexpr uint8_t kVersionCommand = 0x01;
inline constexpr uint8_t kModelCommand = 0x02;
inline constexpr uint8_t kStatusCommand = 0xFF;

// One raw packet, as either side sends it.
struct NspirePacket {
  uint16_t sourceAddress = 0;
  uint16_t sourcePort = 0;
  uint16_t destinationAddress = 0;
  uint16_t destinationPort = 0;
  uint8_t acknowledge = 0;
  uint8_t sequence = 0;
  std::vector<uint8_t> data;  // the command byte first, for a data packet

  // The bytes on the wire, checksums included; a data size past 255 is cut.
  std::vector<uint8_t> Wire() const;
};

// The data checksum the header carries (a CRC over the data bytes).
uint16_t NspireDataChecksum(std::span<const uint8_t> data);

// The screen's run-length code: runs of one unit (a byte of two grey
// pixels, or four bytes of two colour pixels) repeated, and units given as
// they are.
std::vector<uint8_t> NspireRunLengthCode(const Screen& screen);

}  // namespace nspire

class NspireCalculator {
 public:
  using Packet = std::vector<uint8_t>;

  // screen: what it shows (320 x 240, kGrey4 for a classic, kRgb565 for a
  // CX); productName: what it calls itself; packetSize: the USB packet
  // size the PC reads in.
  NspireCalculator(Screen screen, std::string productName, size_t packetSize = 64);

  // What a calculator may or may not do, for the tests to choose:
  // - takes the next `count` requests without a word, as one that is off;
  void IgnoreRequests(int count) { ignore_ = count; }
  // - tells another number of bits a pixel than its screen's (8: none the
  //   library knows);
  void TellBitsPerPixel(uint8_t bits) { bitsPerPixel_ = bits; }
  // - announces another size than its screen's in the screenshot's header;
  void AnnounceSize(int width, int height) {
    announcedWidth_ = width;
    announcedHeight_ = height;
  }
  // - codes its screen at its longest, each unit repeated once on its own,
  //   and adds `extra` bytes past that;
  void CodeEachUnitAlone(size_t extra = 0) {
    alone_ = true;
    extra_ = extra;
  }
  // - shows another screen from now on.
  void SetScreen(Screen screen) { screen_ = std::move(screen); }

  // One transfer the PC wrote; returns the USB packets the calculator sends
  // because of it, in order (an empty one where a packet's length is a
  // multiple of the USB packet size).
  std::vector<Packet> FromPc(std::span<const uint8_t> transfer);

  int ScreensSent() const { return screensSent_; }
  // The services the PC asked something of, in order.
  const std::vector<uint16_t>& Asked() const { return asked_; }
  // What the PC sent that this calculator could not take; empty while all
  // was well.
  const std::string& Fault() const { return fault_; }

 private:
  void Take(const nspire::NspirePacket& packet, std::vector<Packet>& out);
  void Answer(uint16_t service, uint16_t pcPort, uint8_t command);
  // Queues a data packet to the PC's port from a service.
  void Queue(uint16_t service, uint16_t pcPort, std::vector<uint8_t> data);
  void SendNext(std::vector<Packet>& out);
  void Put(const nspire::NspirePacket& packet, std::vector<Packet>& out) const;
  std::vector<uint8_t> VersionInfo() const;

  Screen screen_;
  std::string productName_;
  size_t packetSize_;
  int ignore_ = 0;
  uint8_t bitsPerPixel_ = 0;  // 0: the screen's own
  int announcedWidth_ = 0;    // 0: the screen's own
  int announcedHeight_ = 0;
  bool alone_ = false;
  size_t extra_ = 0;

  std::vector<uint8_t> pending_;  // what the PC wrote that is no whole packet yet
  std::deque<nspire::NspirePacket> outgoing_;
  bool awaitingAcknowledge_ = false;
  uint8_t sequence_ = 0;
  int screensSent_ = 0;
  std::vector<uint16_t> asked_;
  std::string fault_;
};

}  // namespace lumigrab
