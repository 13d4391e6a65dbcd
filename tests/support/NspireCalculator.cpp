#include "tests/support/NspireCalculator.h"

#include <algorithm>
#include <utility>

namespace lumigrab {

using namespace nspire;

namespace {

void PutBig16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value >> 8);
  out[at + 1] = static_cast<uint8_t>(value);
}

void PutBig32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

uint16_t Big16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

bool IsAcknowledgement(uint16_t sourcePort) {
  return sourcePort == 0x00FE || sourcePort == kAcknowledgePort || sourcePort == kNotAcknowledgePort;
}

// The bytes one unit of the run-length code covers.
size_t UnitBytes(PixelFormat format) { return format == PixelFormat::kRgb565 ? 4 : 1; }

}  // namespace

namespace nspire {

uint16_t NspireDataChecksum(std::span<const uint8_t> data) {
  // The CRC the calculator library puts on the PC's packets, and so the one
  // the calculator takes and gives: CCITT's polynomial from zero, a byte at
  // a time, each byte entering the top as the high byte moves down and the
  // low byte, through the polynomial's taps, goes back in. (A plain shift
  // register agrees with it for one and two bytes only, all the PC's
  // requests hold, which is why checking those alone did not tell them
  // apart.)
  uint16_t crc = 0;
  for (const uint8_t byte : data) {
    const unsigned low = crc & 0xFFu;
    const unsigned taps = ((low << 4 & 0xF0u) ^ low) << 8;
    crc = static_cast<uint16_t>((static_cast<unsigned>(byte) << 8 | crc >> 8) ^ taps ^ taps >> 5 ^ taps >> 12);
  }
  return crc;
}

std::vector<uint8_t> NspirePacket::Wire() const {
  const size_t size = std::min<size_t>(data.size(), 255);
  std::vector<uint8_t> wire(kHeaderSize + size);
  wire[0] = 0x54;
  wire[1] = 0xFD;
  PutBig16(wire, 2, sourceAddress);
  PutBig16(wire, 4, sourcePort);
  PutBig16(wire, 6, destinationAddress);
  PutBig16(wire, 8, destinationPort);
  PutBig16(wire, 10, NspireDataChecksum({data.data(), size}));
  wire[12] = static_cast<uint8_t>(size);
  wire[13] = acknowledge;
  wire[14] = sequence;
  uint8_t sum = 0;
  for (size_t i = 0; i + 1 < kHeaderSize; ++i) sum = static_cast<uint8_t>(sum + wire[i]);
  wire[15] = sum;
  std::copy_n(data.begin(), size, wire.begin() + kHeaderSize);
  return wire;
}

std::vector<uint8_t> NspireRunLengthCode(const Screen& screen) {
  const size_t unit = UnitBytes(screen.format);
  const std::vector<uint8_t>& bytes = screen.bytes;
  const size_t units = bytes.size() / unit;
  const auto same = [&](size_t a, size_t b) {
    return std::equal(bytes.begin() + static_cast<long>(a * unit), bytes.begin() + static_cast<long>((a + 1) * unit),
                      bytes.begin() + static_cast<long>(b * unit));
  };
  std::vector<uint8_t> code;
  for (size_t i = 0; i < units;) {
    size_t run = 1;
    while (i + run < units && run < 128 && same(i, i + run)) ++run;
    if (run >= 2) {
      // A count of 0..127 repeats the unit after it 1..128 times.
      code.push_back(static_cast<uint8_t>(run - 1));
      code.insert(code.end(), bytes.begin() + static_cast<long>(i * unit),
                  bytes.begin() + static_cast<long>((i + 1) * unit));
      i += run;
      continue;
    }
    // Units as they are, up to where two alike start: a count of -1..-128
    // gives the 2..129 units after it.
    size_t given = 1;
    while (i + given < units && given < 129 && !(i + given + 1 < units && same(i + given, i + given + 1))) ++given;
    if (given == 1) {
      code.push_back(0);
    } else {
      code.push_back(static_cast<uint8_t>(-static_cast<int>(given - 1)));
    }
    code.insert(code.end(), bytes.begin() + static_cast<long>(i * unit),
                bytes.begin() + static_cast<long>((i + given) * unit));
    i += given;
  }
  return code;
}

}  // namespace nspire

NspireCalculator::NspireCalculator(Screen screen, std::string productName, size_t packetSize)
    : screen_(std::move(screen)), productName_(std::move(productName)), packetSize_(packetSize) {}

std::vector<NspireCalculator::Packet> NspireCalculator::FromPc(std::span<const uint8_t> transfer) {
  std::vector<Packet> out;
  pending_.insert(pending_.end(), transfer.begin(), transfer.end());
  while (pending_.size() >= kHeaderSize) {
    if (pending_[0] != 0x54 || pending_[1] != 0xFD) {
      fault_ = "a packet without its mark";
      pending_.clear();
      break;
    }
    const size_t size = pending_[12];
    if (pending_.size() < kHeaderSize + size) break;
    NspirePacket packet;
    packet.sourceAddress = Big16(pending_, 2);
    packet.sourcePort = Big16(pending_, 4);
    packet.destinationAddress = Big16(pending_, 6);
    packet.destinationPort = Big16(pending_, 8);
    packet.acknowledge = pending_[13];
    packet.sequence = pending_[14];
    packet.data.assign(pending_.begin() + kHeaderSize, pending_.begin() + static_cast<long>(kHeaderSize + size));
    const uint16_t checksum = Big16(pending_, 10);
    uint8_t sum = 0;
    for (size_t i = 0; i + 1 < kHeaderSize; ++i) sum = static_cast<uint8_t>(sum + pending_[i]);
    const bool intact = checksum == NspireDataChecksum(packet.data) && sum == pending_[15];
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(kHeaderSize + size));
    if (!intact) {
      fault_ = "a packet whose checksums do not match it";
      continue;
    }
    if (packet.sourceAddress != kPcAddress || packet.destinationAddress != kCalculatorAddress) {
      fault_ = "a packet between other addresses";
      continue;
    }
    Take(packet, out);
  }
  return out;
}

void NspireCalculator::Take(const NspirePacket& packet, std::vector<Packet>& out) {
  if (IsAcknowledgement(packet.sourcePort)) {
    // The PC acknowledges our last packet: to the service it came from, with
    // its own port as the data.
    const bool expected = awaitingAcknowledge_ && packet.sourcePort == kAcknowledgePort && !outgoing_.empty() &&
                          packet.destinationPort == outgoing_.front().sourcePort && packet.data.size() == 2 &&
                          Big16(packet.data, 0) == outgoing_.front().destinationPort;
    if (!expected) {
      fault_ = "an acknowledgement of nothing sent";
      return;
    }
    awaitingAcknowledge_ = false;
    outgoing_.pop_front();
    SendNext(out);
    return;
  }
  if (packet.destinationPort == kAddressPort) return;  // the PC's address, which needs no answer
  if (packet.sourcePort == kDisconnectPort) {
    // The end of a session: acknowledged to the PC's port it names.
    if (packet.data.size() != 2) {
      fault_ = "a disconnect without the port it ends";
      return;
    }
    // What the session had still to send is dropped with it.
    const uint16_t ended = Big16(packet.data, 0);
    if (awaitingAcknowledge_ && !outgoing_.empty() && outgoing_.front().destinationPort == ended)
      awaitingAcknowledge_ = false;
    std::erase_if(outgoing_, [ended](const NspirePacket& queued) { return queued.destinationPort == ended; });
    NspirePacket acknowledgement{kCalculatorAddress, kAcknowledgePort, kPcAddress, ended, 0x0A,
                                 packet.sequence, {}};
    acknowledgement.data = {static_cast<uint8_t>(packet.destinationPort >> 8),
                            static_cast<uint8_t>(packet.destinationPort)};
    Put(acknowledgement, out);
    SendNext(out);
    return;
  }
  if (packet.data.empty()) {
    fault_ = "a data packet without its command";
    return;
  }
  if (ignore_ > 0) {
    --ignore_;
    return;
  }
  // Each data packet is acknowledged from the service it went to.
  NspirePacket acknowledgement{kCalculatorAddress, kAcknowledgePort, kPcAddress, packet.sourcePort, 0x0A,
                               packet.sequence, {}};
  acknowledgement.data = {static_cast<uint8_t>(packet.destinationPort >> 8),
                          static_cast<uint8_t>(packet.destinationPort)};
  Put(acknowledgement, out);
  asked_.push_back(packet.destinationPort);
  Answer(packet.destinationPort, packet.sourcePort, packet.data[0]);
  SendNext(out);
}

void NspireCalculator::Answer(uint16_t service, uint16_t pcPort, uint8_t command) {
  if (service == kDeviceInfoPort && command == kModelCommand) {
    std::vector<uint8_t> data = {kModelCommand};
    data.insert(data.end(), productName_.begin(), productName_.end());
    data.push_back(0);
    Queue(service, pcPort, std::move(data));
    return;
  }
  if (service == kDeviceInfoPort && command == kVersionCommand) {
    std::vector<uint8_t> data = {kVersionCommand};
    const std::vector<uint8_t> info = VersionInfo();
    data.insert(data.end(), info.begin(), info.end());
    Queue(service, pcPort, std::move(data));
    return;
  }
  if (service == kScreenRlePort && command == 0) {
    std::vector<uint8_t> code = alone_ ? std::vector<uint8_t>() : NspireRunLengthCode(screen_);
    if (alone_) {
      const size_t unit = UnitBytes(screen_.format);
      for (size_t at = 0; at < screen_.bytes.size(); at += unit) {
        code.push_back(0);
        code.insert(code.end(), screen_.bytes.begin() + static_cast<long>(at),
                    screen_.bytes.begin() + static_cast<long>(at + unit));
      }
      code.insert(code.end(), extra_, 0);
    }
    // The header: the code's size, four bytes the PC passes over, the width
    // and height, the bits a pixel. The PC reads only the size and the two
    // dimensions.
    std::vector<uint8_t> header(1 + 13);
    header[0] = 0x04;
    PutBig32(header, 1, static_cast<uint32_t>(code.size()));
    PutBig16(header, 9, static_cast<uint16_t>(announcedWidth_ ? announcedWidth_ : screen_.width));
    PutBig16(header, 11, static_cast<uint16_t>(announcedHeight_ ? announcedHeight_ : screen_.height));
    header[13] = screen_.format == PixelFormat::kRgb565 ? 16 : 4;
    Queue(service, pcPort, std::move(header));
    // The code in packets as full as they go, each with its command byte.
    for (size_t at = 0; at < code.size(); at += kLargestData - 1) {
      std::vector<uint8_t> data = {0x05};
      data.insert(data.end(), code.begin() + static_cast<long>(at),
                  code.begin() + static_cast<long>(std::min(code.size(), at + kLargestData - 1)));
      Queue(service, pcPort, std::move(data));
    }
    ++screensSent_;
    return;
  }
  // Anything else: the status of a request it does not know.
  Queue(service, pcPort, {kStatusCommand, 0x12});
}

std::vector<uint8_t> NspireCalculator::VersionInfo() const {
  // Free and whole flash and RAM (eight bytes each), the battery, the clock,
  // the versions of the operating system (3.1.0.392) and the boot code,
  // the hardware, the run level, the screen's width, height and bits a
  // pixel, the device type, and its id as text at 82.
  std::vector<uint8_t> info(110);
  PutBig32(info, 4, 20u << 20);
  PutBig32(info, 12, 32u << 20);
  PutBig32(info, 20, 16u << 20);
  PutBig32(info, 28, 32u << 20);
  info[32] = 0x01;
  info[35] = 132;
  info[36] = 3;
  info[37] = 1;
  PutBig16(info, 38, 392);
  info[40] = 1;
  info[41] = 4;
  PutBig16(info, 42, 1571);
  info[53] = 3;
  PutBig16(info, 58, static_cast<uint16_t>(screen_.width));
  PutBig16(info, 60, static_cast<uint16_t>(screen_.height));
  info[62] = bitsPerPixel_ ? bitsPerPixel_ : screen_.format == PixelFormat::kRgb565 ? 16 : 4;
  info[64] = screen_.format == PixelFormat::kRgb565 ? 0x0F : 0x0E;
  const std::string id = "1006C3A52B64F8A1";
  std::copy(id.begin(), id.end(), info.begin() + 82);
  return info;
}

void NspireCalculator::Queue(uint16_t service, uint16_t pcPort, std::vector<uint8_t> data) {
  outgoing_.push_back({kCalculatorAddress, service, kPcAddress, pcPort, 0, 0, std::move(data)});
}

void NspireCalculator::SendNext(std::vector<Packet>& out) {
  if (awaitingAcknowledge_ || outgoing_.empty()) return;
  outgoing_.front().sequence = ++sequence_;
  Put(outgoing_.front(), out);
  awaitingAcknowledge_ = true;
}

void NspireCalculator::Put(const NspirePacket& packet, std::vector<Packet>& out) const {
  const std::vector<uint8_t> wire = packet.Wire();
  for (size_t at = 0; at < wire.size(); at += packetSize_)
    out.emplace_back(wire.begin() + static_cast<long>(at),
                     wire.begin() + static_cast<long>(std::min(wire.size(), at + packetSize_)));
  if (wire.size() % packetSize_ == 0) out.emplace_back();
}

}  // namespace lumigrab
