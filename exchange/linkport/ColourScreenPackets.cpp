#include "exchange/linkport/ColourScreenPackets.h"

#include "exchange/linkport/ColourScreenCode.h"
#include "exchange/linkport/ScreenPackets.h"
#include "protocol/Packets.h"

namespace lumigrab {

namespace {

const CalculatorRow& ColourRow() { return CalculatorRowOf(CalculatorModel::kTi84PlusCse); }

// One packet's data into code, asking again after a bad checksum; the next
// header is read into header for a resend.
std::string TakePacket(PacketWire& wire, PacketHeader& header, std::chrono::milliseconds wait,
                       std::vector<uint8_t>& code) {
  const CalculatorRow& row = ColourRow();
  for (int tries = 1;; ++tries) {
    std::vector<uint8_t> data;
    bool sumRight = false;
    std::string error;
    if (!wire.ReceiveData(static_cast<size_t>(Length(header)), data, sumRight, error)) return error;
    if (sumRight) {
      code.insert(code.end(), data.begin(), data.end());
      return wire.SendPacket(row.pcId, kAcknowledge) ? std::string()
                                                      : "the calculator did not take the acknowledgement";
    }
    if (tries >= kScreenTries)
      return "the screen arrived with a bad checksum " + std::to_string(tries) + " times";
    if (!wire.SendPacket(row.pcId, kChecksumError)) return "the calculator did not take the resend request";
    if (!wire.ReceiveHeader(wait, header) || header[0] != row.answerId || header[1] != kData || Length(header) == 0)
      return "the calculator did not send its screen's part again";
  }
}

}  // namespace

bool StartsColourScreen(const PacketHeader& header, const CalculatorRow& calculator, bool named) {
  const CalculatorRow& row = ColourRow();
  if (header[0] != row.answerId || header[1] != kData || calculator.answerId != row.answerId) return false;
  if (named && calculator.model != row.model) return false;
  const CalculatorRow& mono = *CalculatorAnswering(row.answerId);
  const int monoLength = static_cast<int>(Screen::RowBytes(mono.width, mono.format)) * mono.height;
  return Length(header) != monoLength && Length(header) != 0;
}

std::string ReceiveColourScreen(PacketWire& wire, const PacketHeader& first, std::chrono::milliseconds wait,
                                Screen& screen) {
  const CalculatorRow& row = ColourRow();
  std::vector<uint8_t> code;
  PacketHeader header = first;
  for (;;) {
    if (std::string error = TakePacket(wire, header, wait, code); !error.empty()) return error;
    // A calculator that sends more than the longest code is not sending a
    // screen, and is not let to fill the memory.
    if (code.size() > kLongestColourCode) return "the calculator's screen went on past the longest a screen can be";
    if (!wire.ReceiveHeader(wait, header)) return "the calculator stopped in the middle of its screen";
    if (IsPacket(header, row.answerId, kEndOfTransmission, 0)) break;
    if (header[0] != row.answerId || header[1] != kData || Length(header) == 0)
      return "the calculator sent " + Hex(header) + " in the middle of its screen";
  }
  if (!wire.SendPacket(row.pcId, kAcknowledge)) return "the calculator did not take the acknowledgement";
  if (std::string error = DecodeColourScreen(code, screen); !error.empty())
    return "the " + std::string(row.name) + "'s screen came whole, but " + error;
  return {};
}

}  // namespace lumigrab
