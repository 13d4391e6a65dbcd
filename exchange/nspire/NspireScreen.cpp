#include "exchange/nspire/NspireScreen.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <vector>

#include "link/direct/CalculatorLibrary.h"
#include "exchange/nspire/NspirePackets.h"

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
// How long a failed session's leftovers are read for before the calculator
// counts as silent, and the most a failed session leaves behind: the
// acknowledgement of the PC's last packet, the packet the calculator sent
// before it saw the disconnect, and the disconnect's acknowledgement.
constexpr std::chrono::milliseconds kQuiet{100};
constexpr int kMostLeftOver = 3;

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
  Session(UsbCalculatorPort& port, uint16_t service, const CutOff& cutOff, std::chrono::milliseconds wait)
      : port_(port), counters_(port.Counters()), service_(service), number_(counters_.nextPort), cutOff_(cutOff),
        wait_(wait) {
    counters_.nextPort = counters_.nextPort == 0xFFFF ? 0x8001 : static_cast<uint16_t>(counters_.nextPort + 1);
  }

  // Sends a request of one command byte and waits for its acknowledgement.
  int Request(uint8_t command) {
    const uint8_t sequence = counters_.sequence;
    int code = Send({kPcAddress, number_, kCalculatorAddress, service_, 0, sequence, {command}});
    return code != 0 ? code : ReceiveAcknowledgement(sequence);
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
      if (packet.IsAcknowledgement() || packet.sourcePort != service_ || packet.data.empty() ||
          data.size() + packet.data.size() - 1 > largest)
        return kInvalidPacket;
      counters_.calculatorSequence = packet.sequence;
      command = packet.data[0];
      data.insert(data.end(), packet.data.begin() + 1, packet.data.end());
      code = Send({kPcAddress, kAcknowledgePort, kCalculatorAddress, service_, kAcknowledged,
                   counters_.calculatorSequence, Number()});
      if (code != 0) return code;
      if (packet.data.size() < kLargestData || (expected != 0 && data.size() >= expected)) return 0;
    }
  }

  // Ends the session: a disconnect, acknowledged. A failure before it stays
  // the one told (code), and the disconnect then goes out without waiting
  // for its acknowledgement: what the calculator still sends is dropped
  // until it falls silent (at once when cut off: the next session throws
  // away what arrives for this one).
  int Close(int code) {
    const uint8_t sequence = counters_.sequence;
    int closed = Send({kPcAddress, kDisconnectPort, kCalculatorAddress, service_, 0, sequence, Number()}, code != 0);
    if (code != 0) {
      // The disconnect's own number is not taken again, acknowledged or not.
      counters_.sequence = counters_.sequence == 0xFF ? 1 : static_cast<uint8_t>(counters_.sequence + 1);
      if (code != kAborted && closed == 0) Drain();
      return code;
    }
    return closed != 0 ? closed : ReceiveAcknowledgement(sequence);
  }

 private:
  std::vector<uint8_t> Number() const { return {static_cast<uint8_t>(number_ >> 8), static_cast<uint8_t>(number_)}; }

  // A packet out; even once cut off when it ends the session.
  int Send(const NavNetPacket& packet, bool evenCutOff = false) {
    if (!evenCutOff && cutOff_.Reached()) return kAborted;
    return port_.SendTransfer(EncodeNavNet(packet));
  }

  // Reads count bytes (at most a packet's) into out, within the wait or what
  // is left of it before the cut-off; a read the cut-off shortened that
  // finds nothing is the cut-off's doing.
  int Read(uint8_t* out, size_t count, std::chrono::milliseconds wait) {
    const auto allowed = std::chrono::ceil<std::chrono::milliseconds>(cutOff_.Within(wait));
    if (cutOff_.Reached() || allowed.count() <= 0) return kAborted;
    port_.SetTransferWait(allowed);
    const int code = port_.ReceiveTransfer(out, count);
    if ((code == kReadTimeOut) && (allowed < wait || cutOff_.Reached())) return kAborted;
    return code;
  }

  // One packet, its header and data checked before any of it is taken.
  int ReceiveAny(NavNetPacket& packet, std::chrono::milliseconds wait) {
    std::array<uint8_t, kHeaderSize> header{};
    int code = Read(header.data(), kHeaderSize, wait);
    if (code != 0) return code;
    size_t size = 0;
    uint16_t checksum = 0;
    if (DecodeNavNetHeader(header, packet, size, checksum) != NavNetFault::kNone) return kInvalidPacket;
    packet.data.resize(size);
    if (size != 0) {
      code = Read(packet.data.data(), size, wait);
      if (code != 0) return code;
    }
    return NavNetChecksum(packet.data) == checksum ? 0 : kInvalidPacket;
  }

  // The next packet for this session's port; what comes for an earlier
  // session's port is thrown away, up to what a failed session leaves.
  int ReceivePacket(NavNetPacket& packet) {
    for (int dropped = 0;; ++dropped) {
      const int code = ReceiveAny(packet, wait_);
      if (code != 0 || packet.destinationPort == number_) return code;
      if (dropped == kMostLeftOver) return kInvalidPacket;
    }
  }

  // The acknowledgement of the PC's packet of that sequence number: from
  // the service to the PC's port, naming the service.
  int ReceiveAcknowledgement(uint8_t sequence) {
    NavNetPacket packet;
    const int code = ReceivePacket(packet);
    if (code != 0) return code;
    if (packet.sourcePort != kAcknowledgePort || packet.data.size() < 2 || Big(packet.data, 0, 2) != service_ ||
        packet.acknowledge != kAcknowledged || packet.sequence != sequence)
      return kInvalidPacket;
    counters_.sequence = counters_.sequence == 0xFF ? 1 : static_cast<uint8_t>(counters_.sequence + 1);
    return 0;
  }

  // Reads and drops whatever arrives until the calculator falls silent.
  void Drain() {
    NavNetPacket packet;
    for (int drained = 0; drained < kMostLeftOver && ReceiveAny(packet, kQuiet) == 0; ++drained) {
    }
  }

  UsbCalculatorPort& port_;
  NavNetCounters& counters_;
  uint16_t service_;
  uint16_t number_;  // the PC's port the session runs from
  const CutOff& cutOff_;
  std::chrono::milliseconds wait_;
};

}  // namespace

size_t LongestNspireCode(int width, int height, PixelFormat format) {
  const size_t unit = format == PixelFormat::kRgb565 ? 4 : 1;
  const size_t units = (Screen::RowBytes(width, format) * static_cast<size_t>(height) + unit - 1) / unit;
  return units * (1 + unit);
}

int NspireScreenBits(UsbCalculatorPort& port, int& bits, const CutOff& cutOff, std::chrono::milliseconds wait) {
  Session session(port, kDeviceInfoPort, cutOff, wait);
  uint8_t command = 0;
  std::vector<uint8_t> info;
  int code = session.Request(kVersionCommand);
  if (code == 0) code = session.Answer(command, info, 0, kLargestInfo);
  if (code == 0 && command == kStatusCommand) code = Refusal(info);
  if (code == 0 && (command != kVersionCommand || info.size() <= kBitsAt)) code = kInvalidPacket;
  if (code == 0) bits = info[kBitsAt];
  return session.Close(code);
}

int ReceiveNspireScreen(UsbCalculatorPort& port, Screen& screen, const CutOff& cutOff,
                        std::chrono::milliseconds wait) {
  int bits = 0;
  int code = NspireScreenBits(port, bits, cutOff, wait);
  if (code != 0) return code;
  if (bits != 4 && bits != 16) return kUnsupported;
  const PixelFormat format = bits == 16 ? PixelFormat::kRgb565 : PixelFormat::kGrey4;

  Session session(port, kScreenRlePort, cutOff, wait);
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
  // No Nspire has a larger screen, nor a code longer than the longest that
  // fills the screen announced.
  if (width == 0 || height == 0 || width > kWidest || height > kTallest || size == 0 ||
      size > LongestNspireCode(width, height, format))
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
