#include "link/direct/NspireScreen.h"

#include <algorithm>
#include <array>
#include <vector>

#include "link/direct/CalculatorLibrary.h"
#include "link/direct/NspirePackets.h"

namespace lumigrab {

namespace {

using namespace navnet;

// Device-information and screenshot commands, and the status a service
// answers a request it will not take with.
constexpr uint8_t kVersionCommand = 0x01;
constexpr uint8_t kScreenCommand = 0x00;
constexpr uint8_t kStatusCommand = 0xFF;
// The version answer's byte that tells the screen's bits a pixel, and the
// screenshot header's fields: the code's size, the width, the height.
constexpr size_t kBitsAt = 62;
constexpr size_t kCodeSizeAt = 0;
constexpr size_t kWidthAt = 8;
constexpr size_t kHeightAt = 10;
// The largest screen an Nspire has, and the most its answers hold.
constexpr int kWidest = 320;
constexpr int kTallest = 240;
constexpr size_t kLargestInfo = 4096;
// What every read is given room for. The cable library's read, when it ends
// on the last byte of a full USB packet from an Nspire, reads once more, to
// take the empty packet that should follow, into the start of the buffer it
// was handed and as much as a USB packet may hold, whatever it was asked
// for: a calculator that sends a full packet there instead would write
// past a buffer of the size asked for. A USB packet's size field says at
// most this.
constexpr size_t kReadRoom = 0x10000;

uint32_t Big(std::span<const uint8_t> bytes, size_t at, size_t count) {
  uint32_t value = 0;
  for (size_t i = 0; i < count; ++i) value = value << 8 | bytes[at + i];
  return value;
}

// A refusal in the library's numbers: its error byte where that fits them.
int Refusal(const std::vector<uint8_t>& data) {
  const int value = data.empty() ? 0 : data[0];
  return value > 0 && value < 50 ? kCalculatorError + value : kCalculatorError;
}

// One session with a service of the calculator's.
class Session {
 public:
  Session(_CableHandle* cable, NspireSessions& sessions, uint16_t service)
      : cable_(cable), sessions_(sessions), service_(service), port_(sessions.nextPort), room_(kReadRoom) {
    sessions_.nextPort = sessions_.nextPort == 0xFFFF ? 0x8001 : static_cast<uint16_t>(sessions_.nextPort + 1);
  }

  // Sends a request of one command byte and waits for its acknowledgement.
  int Request(uint8_t command) {
    int code = Send({kPcAddress, port_, kCalculatorAddress, service_, 0, sessions_.sequence, {command}});
    return code != 0 ? code : ReceiveAcknowledgement();
  }

  // Reads an answer into command and data, acknowledging each packet, until
  // a packet short of full or, with expected, until that many bytes came;
  // never more than largest bytes.
  int Answer(uint8_t& command, std::vector<uint8_t>& data, size_t expected, size_t largest) {
    data.clear();
    for (;;) {
      NavNetPacket packet;
      int code = ReceivePacket(packet);
      if (code != 0) return code;
      if (packet.IsAcknowledgement() || packet.sourcePort != service_ || packet.destinationPort != port_ ||
          packet.data.empty() || data.size() + packet.data.size() - 1 > largest)
        return kInvalidPacket;
      sessions_.calculatorSequence = packet.sequence;
      command = packet.data[0];
      data.insert(data.end(), packet.data.begin() + 1, packet.data.end());
      const std::vector<uint8_t> port = {static_cast<uint8_t>(port_ >> 8), static_cast<uint8_t>(port_)};
      code = Send({kPcAddress, kAcknowledgePort, kCalculatorAddress, service_, kAcknowledged,
                   sessions_.calculatorSequence, port});
      if (code != 0) return code;
      if (packet.data.size() < kLargestData || (expected != 0 && data.size() >= expected)) return 0;
    }
  }

  // Ends the session: a disconnect, acknowledged. A failure before it stays
  // the one told (code); else the disconnect's own.
  int Close(int code) {
    const std::vector<uint8_t> port = {static_cast<uint8_t>(port_ >> 8), static_cast<uint8_t>(port_)};
    int closed = Send({kPcAddress, kDisconnectPort, kCalculatorAddress, service_, 0, sessions_.sequence, port});
    if (closed == 0) closed = ReceiveAcknowledgement();
    return code != 0 ? code : closed;
  }

 private:
  int Send(const NavNetPacket& packet) {
    std::vector<uint8_t> wire = EncodeNavNet(packet);
    return ticables_cable_send(cable_, wire.data(), static_cast<uint32_t>(wire.size()));
  }

  // Reads count bytes (at most a packet's) into out, through the room.
  int Read(uint8_t* out, size_t count) {
    const int code = ticables_cable_recv(cable_, room_.data(), static_cast<uint32_t>(count));
    if (code == 0) std::copy_n(room_.begin(), count, out);
    return code;
  }

  // One packet, its header and data checked before any of it is taken.
  int ReceivePacket(NavNetPacket& packet) {
    std::array<uint8_t, kHeaderSize> header{};
    int code = Read(header.data(), kHeaderSize);
    if (code != 0) return code;
    size_t size = 0;
    uint16_t checksum = 0;
    if (DecodeNavNetHeader(header, packet, size, checksum) != NavNetFault::kNone) return kInvalidPacket;
    packet.data.resize(size);
    if (size != 0) {
      code = Read(packet.data.data(), size);
      if (code != 0) return code;
    }
    return NavNetChecksum(packet.data) == checksum ? 0 : kInvalidPacket;
  }

  // The acknowledgement of the PC's last packet: from the service to the
  // PC's port, naming the service.
  int ReceiveAcknowledgement() {
    NavNetPacket packet;
    const int code = ReceivePacket(packet);
    if (code != 0) return code;
    if (packet.sourcePort != kAcknowledgePort || packet.destinationPort != port_ || packet.data.size() < 2 ||
        Big(packet.data, 0, 2) != service_ || packet.acknowledge != kAcknowledged)
      return kInvalidPacket;
    sessions_.sequence = sessions_.sequence == 0xFF ? 1 : static_cast<uint8_t>(sessions_.sequence + 1);
    return 0;
  }

  _CableHandle* cable_;
  NspireSessions& sessions_;
  uint16_t service_;
  uint16_t port_;
  std::vector<uint8_t> room_;  // what each read is handed
};

}  // namespace

int NspireScreenBits(_CableHandle* cable, NspireSessions& sessions, int& bits) {
  Session session(cable, sessions, kDeviceInfoPort);
  uint8_t command = 0;
  std::vector<uint8_t> info;
  int code = session.Request(kVersionCommand);
  if (code == 0) code = session.Answer(command, info, 0, kLargestInfo);
  if (code == 0 && command == kStatusCommand) code = Refusal(info);
  if (code == 0 && (command != kVersionCommand || info.size() <= kBitsAt)) code = kInvalidPacket;
  if (code == 0) bits = info[kBitsAt];
  return session.Close(code);
}

int ReceiveNspireScreen(_CableHandle* cable, NspireSessions& sessions, Screen& screen) {
  int bits = 0;
  int code = NspireScreenBits(cable, sessions, bits);
  if (code != 0) return code;
  if (bits != 4 && bits != 16) return kUnsupported;
  const PixelFormat format = bits == 16 ? PixelFormat::kRgb565 : PixelFormat::kGrey4;

  Session session(cable, sessions, kScreenRlePort);
  uint8_t command = 0;
  std::vector<uint8_t> header;
  code = session.Request(kScreenCommand);
  if (code == 0) code = session.Answer(command, header, 0, kLargestData);
  if (code == 0 && command == kStatusCommand) code = Refusal(header);
  if (code == 0 && header.size() < kHeightAt + 2) code = kInvalidPacket;
  if (code != 0) return session.Close(code);
  const uint32_t size = Big(header, kCodeSizeAt, 4);
  const int width = static_cast<int>(Big(header, kWidthAt, 2));
  const int height = static_cast<int>(Big(header, kHeightAt, 2));
  // No Nspire has a larger screen, nor a code longer than its screen at 16
  // bits a pixel.
  if (width == 0 || height == 0 || width > kWidest || height > kTallest || size == 0 ||
      size > 2u * static_cast<uint32_t>(width * height))
    return session.Close(kInvalidPacket);
  std::vector<uint8_t> runs;
  code = session.Answer(command, runs, size, size);
  if (code == 0 && runs.size() != size) code = kInvalidPacket;
  if (code != 0) return session.Close(code);
  Screen undone{width, height, format, std::vector<uint8_t>(Screen::RowBytes(width, format) * height)};
  if (!UndoNspireRunLength(runs, undone)) return session.Close(kInvalidScreenshot);
  code = session.Close(0);
  if (code == 0) screen = std::move(undone);
  return code;
}

bool UndoNspireRunLength(std::span<const uint8_t> code, Screen& screen) {
  const size_t unit = screen.format == PixelFormat::kRgb565 ? 4 : 1;
  std::vector<uint8_t>& out = screen.bytes;
  size_t at = 0;
  size_t filled = 0;
  while (at < code.size()) {
    const auto count = static_cast<int8_t>(code[at++]);
    const bool repeated = count >= 0;
    const size_t units = repeated ? static_cast<size_t>(count) + 1 : static_cast<size_t>(-count) + 1;
    const size_t given = repeated ? unit : units * unit;
    if (code.size() - at < given || out.size() - filled < units * unit) return false;
    if (repeated) {
      for (size_t i = 0; i < units; ++i, filled += unit) std::copy_n(code.begin() + at, unit, out.begin() + filled);
    } else {
      std::copy_n(code.begin() + at, given, out.begin() + filled);
      filled += given;
    }
    at += given;
  }
  return filled == out.size();
}

}  // namespace lumigrab
