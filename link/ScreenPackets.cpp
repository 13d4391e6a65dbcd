#include "link/ScreenPackets.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "protocol/Packets.h"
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

using Header = std::array<int, 4>;

// The link with the request's cut-off, as the exchange uses it: one byte at
// a time each way.
class Wire {
 public:
  Wire(Link& link, const CutOff& cutOff) : link_(link), cutOff_(cutOff) {}
  bool Send(uint8_t byte) { return link_.SendBytes({byte}, cutOff_).empty(); }
  int Receive(std::chrono::milliseconds wait) { return link_.ReceiveByte(ByteWait::Within(wait), cutOff_); }

 private:
  Link& link_;
  const CutOff& cutOff_;
};

std::string Hex(const Header& header) {
  std::string text;
  for (int byte : header) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", byte & 0xFF);
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text;
}

bool SendPacket(Wire& link, uint8_t address, uint8_t command) {
  for (uint8_t byte : {address, command, uint8_t{0}, uint8_t{0}}) {
    if (!link.Send(byte)) return false;
  }
  return true;
}

// The four header bytes; false on silence (the first within firstWait, the
// rest within kByteWait).
bool ReceiveHeader(Wire& link, std::chrono::milliseconds firstWait, Header& header) {
  for (size_t i = 0; i < header.size(); ++i) {
    header[i] = link.Receive(i == 0 ? firstWait : kByteWait);
    if (header[i] < 0) return false;
  }
  return true;
}

bool Is(const Header& header, uint8_t id, uint8_t command, int length) {
  return header == Header{id, command, length & 0xFF, length >> 8};
}

void Drain(Wire& link) {
  for (int drained = 0; drained < kMaxDrain && link.Receive(kQuiet) >= 0; ++drained) {
  }
}

enum class Packet { kGood, kBadChecksum, kFailed };

// One data packet with the screen from the calculator whose id is `id`;
// kFailed with error set when it is not one or does not arrive whole.
Packet ReceiveDataPacket(Wire& link, uint8_t id, std::chrono::milliseconds answerWait,
                         Screen& screen, std::string& error) {
  Header header;
  if (!ReceiveHeader(link, answerWait, header)) {
    error = "the calculator did not send its screen";
    return Packet::kFailed;
  }
  if (!Is(header, id, kData, kScreenBytes)) {
    error = "the calculator sent " + Hex(header) + " instead of its screen";
    return Packet::kFailed;
  }
  // The packet holds the 240 x 128 buffer, one bit a pixel.
  screen = {240, 128, PixelFormat::kMono1, std::vector<uint8_t>(kScreenBytes)};
  unsigned sum = 0;
  for (int i = 0; i < kScreenBytes; ++i) {
    const int byte = link.Receive(kByteWait);
    if (byte < 0) {
      error = "the screen stopped after " + std::to_string(i) + " of " +
              std::to_string(kScreenBytes) + " bytes";
      return Packet::kFailed;
    }
    screen.bytes[i] = static_cast<uint8_t>(byte);
    sum += byte;
  }
  const int low = link.Receive(kByteWait);
  const int high = low < 0 ? -1 : link.Receive(kByteWait);
  if (high < 0) {
    error = "the screen's checksum did not arrive";
    return Packet::kFailed;
  }
  return (sum & 0xFFFF) == static_cast<unsigned>(low | high << 8) ? Packet::kGood
                                                                  : Packet::kBadChecksum;
}

// The screen once a calculator has acknowledged the request.
std::string ReceiveAnsweredScreen(Wire& link, const CalculatorRow& calculator,
                                  std::chrono::milliseconds answerWait, Screen& screen) {
  for (int tries = 1;; ++tries) {
    std::string error;
    switch (ReceiveDataPacket(link, calculator.answerId, answerWait, screen, error)) {
      case Packet::kFailed:
        return error;
      case Packet::kGood:
        if (!SendPacket(link, calculator.pcId, kAcknowledge))
          return "the calculator did not take the acknowledgement";
        return {};
      case Packet::kBadChecksum:
        if (tries >= kScreenTries)
          return "the screen arrived with a bad checksum " + std::to_string(tries) + " times";
        if (!SendPacket(link, calculator.pcId, kChecksumError))
          return "the calculator did not take the resend request";
        break;
    }
  }
}

enum class Asking { kAnswered, kUnanswered, kFailed };

// Sends the request to `address` and reads the calculator's acknowledgement.
// kAnswered with `calculator` set to who answered; kUnanswered with error
// set when nobody took it up (silence, or another packet); kFailed when the
// request could not be sent at all.
Asking Ask(Wire& link, CalculatorModel asked, uint8_t address, std::chrono::milliseconds wait,
           const CalculatorRow*& calculator, std::string& error) {
  if (!SendPacket(link, address, kScreenCommand)) {
    error = kRequestNotTaken;
    return Asking::kFailed;
  }
  const CalculatorRow& askedRow = CalculatorRowOf(asked);
  Header header;
  if (!ReceiveHeader(link, wait, header)) {
    error = asked == CalculatorModel::kAuto
                ? "the calculator did not answer the screen request"
                : std::string("the ") + askedRow.name +
                      " did not answer the screen request; try --model auto";
    return Asking::kUnanswered;
  }
  const CalculatorRow* answering = CalculatorAnswering(static_cast<uint8_t>(header[0]));
  if (answering == nullptr || !Is(header, answering->answerId, kAcknowledge, 0)) {
    error = "the calculator answered the screen request with " + Hex(header);
    return Asking::kUnanswered;
  }
  if (asked == CalculatorModel::kAuto) {
    calculator = answering;
  } else if (answering->answerId == askedRow.answerId) {
    calculator = &askedRow;  // a Titanium answers as a TI-89 does
  } else {
    error = "the calculator answered the screen request with " + Hex(header) + ": a " +
            answering->name + ", not the " + askedRow.name + "; try --model auto";
    return Asking::kUnanswered;
  }
  return Asking::kAnswered;
}

std::string Exchange(Wire& link, CalculatorModel asked, std::chrono::milliseconds wait,
                     Screen& screen, CalculatorModel& answered) {
  std::string error;
  const CalculatorRow* calculator = nullptr;
  if (asked != CalculatorModel::kAuto) {
    if (Ask(link, asked, CalculatorRowOf(asked).pcId, wait, calculator, error) != Asking::kAnswered)
      return error;
  } else {
    const std::vector<uint8_t> addresses = ProbeAddresses();
    for (size_t i = 0;; ++i) {
      const bool last = i + 1 == addresses.size();
      const Asking asking =
          Ask(link, asked, addresses[i], last ? wait : std::min(wait, kProbeWait), calculator, error);
      if (asking == Asking::kAnswered) break;
      if (asking == Asking::kFailed || last) return error;
      // Whatever a calculator sends that was no answer to us must not be
      // taken for the answer to the next address.
      Drain(link);
    }
  }
  answered = calculator->model;
  return ReceiveAnsweredScreen(link, *calculator, wait, screen);
}

}  // namespace

std::vector<uint8_t> ProbeAddresses() {
  struct Address {
    uint8_t id;
    int models;
  };
  std::vector<Address> found;
  for (const CalculatorRow& row : kCalculatorRows) {
    if (row.model == CalculatorModel::kAuto) continue;
    const auto known =
        std::find_if(found.begin(), found.end(), [&row](const Address& a) { return a.id == row.pcId; });
    if (known == found.end())
      found.push_back({row.pcId, 1});
    else
      ++known->models;
  }
  // Ties keep the table's order.
  std::stable_sort(found.begin(), found.end(),
                   [](const Address& a, const Address& b) { return a.models > b.models; });
  std::vector<uint8_t> addresses;
  for (const Address& address : found) addresses.push_back(address.id);
  return addresses;
}

std::string ExchangeScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait,
                           Screen& screen, CalculatorModel& answered, const CutOff& cutOff) {
  Wire wire(link, cutOff);
  std::string error = Exchange(wire, asked, wait, screen, answered);
  if (!error.empty()) Drain(wire);
  return error;
}

}  // namespace lumigrab
