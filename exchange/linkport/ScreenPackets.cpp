#include "exchange/linkport/ScreenPackets.h"

#include <algorithm>

#include "exchange/linkport/ColourScreenPackets.h"
#include "exchange/linkport/PacketWire.h"
#include "exchange/linkport/ProbeAddresses.h"
#include "protocol/Packets.h"

namespace lumigrab {

namespace {

enum class Packet { kGood, kBadChecksum, kColour, kFailed };

// Whether no other model's packets carry the ids this one's carry.
bool NamedByItsIds(const CalculatorRow& row) { return CalculatorAnswering(row.answerId) == &row &&
                                                      ModelsAnswering(row.answerId) == row.name; }

// One data packet with the screen of `calculator`; kColour with header
// set when it starts a colour screen instead (exchange/linkport/ColourScreenPackets.h);
// kFailed with error set when it is not one, is not of the size the
// model's screen has, or does not arrive whole.
Packet ReceiveScreenPacket(PacketWire& wire, const CalculatorRow& calculator, bool named,
                           std::chrono::milliseconds wait, PacketHeader& header, Screen& screen,
                           std::string& error) {
  if (!wire.ReceiveHeader(wait, header)) {
    error = "the calculator did not send its screen";
    return Packet::kFailed;
  }
  if (StartsColourScreen(header, calculator, named)) return Packet::kColour;
  if (calculator.format == PixelFormat::kRgb565) {
    error = "the calculator sent " + Hex(header) + ": a one-bit screen, where the " + calculator.name +
            " sends its colour screen; try --model auto";
    return Packet::kFailed;
  }
  const size_t length = Screen::RowBytes(calculator.width, calculator.format) *
                        static_cast<size_t>(calculator.height);
  if (header[0] == calculator.answerId && header[1] == kData && Length(header) != static_cast<int>(length)) {
    error = "the calculator sent " + Hex(header) + ": a screen of " + std::to_string(Length(header)) +
            " bytes, where the " + ModelsAnswering(calculator.answerId) + " sends " + std::to_string(length) +
            " (" + std::to_string(calculator.width) + " x " + std::to_string(calculator.height) + ")";
    return Packet::kFailed;
  }
  if (!IsPacket(header, calculator.answerId, kData, static_cast<int>(length))) {
    error = "the calculator sent " + Hex(header) + " instead of its screen";
    return Packet::kFailed;
  }
  screen = {calculator.width, calculator.height, calculator.format, {}};
  bool sumRight = false;
  if (!wire.ReceiveData(length, screen.bytes, sumRight, error)) return Packet::kFailed;
  return sumRight ? Packet::kGood : Packet::kBadChecksum;
}

// The screen once a calculator has acknowledged the request. `named`: the
// model was asked for by name, so only its own screen is taken. `colour`,
// when given, is set when a colour screen came where the ids also stand
// for a one-bit one: the calculator is then the TI-84 Plus C Silver Edition.
std::string ReceiveAnsweredScreen(PacketWire& wire, const CalculatorRow& calculator, bool named,
                                  std::chrono::milliseconds wait, Screen& screen, bool* colour = nullptr) {
  for (int tries = 1;; ++tries) {
    std::string error;
    PacketHeader header;
    switch (ReceiveScreenPacket(wire, calculator, named, wait, header, screen, error)) {
      case Packet::kFailed:
        return error;
      case Packet::kColour:
        if (colour) *colour = true;
        return ReceiveColourScreen(wire, header, wait, screen);
      case Packet::kGood:
        if (!wire.SendPacket(calculator.pcId, kAcknowledge))
          return "the calculator did not take the acknowledgement";
        return {};
      case Packet::kBadChecksum:
        if (tries >= kScreenTries)
          return "the screen arrived with a bad checksum " + std::to_string(tries) + " times";
        if (!wire.SendPacket(calculator.pcId, kChecksumError))
          return "the calculator did not take the resend request";
        break;
    }
  }
}

enum class Asking { kAnswered, kUnanswered, kFailed };

// Sends the screen request to `address` and reads the acknowledgement.
// kAnswered with `calculator` set to who answered (the asked model when it
// is one of those with the answer's ids); kUnanswered with error set when
// nobody took it up (silence, or another packet); kFailed when the request
// could not be sent at all. askedRow is nullptr for whichever answers.
Asking AskScreen(PacketWire& wire, const CalculatorRow* askedRow, uint8_t address, std::chrono::milliseconds wait,
                 const CalculatorRow*& calculator, std::string& error) {
  if (!wire.SendPacket(address, kScreenCommand)) {
    error = kRequestNotTaken;
    return Asking::kFailed;
  }
  PacketHeader header;
  if (!wire.ReceiveHeader(wait, header)) {
    error = askedRow == nullptr ? "the calculator did not answer the screen request"
                                : std::string("the ") + askedRow->name +
                                      " did not answer the screen request; try --model auto";
    return Asking::kUnanswered;
  }
  const CalculatorRow* answering = CalculatorAnswering(static_cast<uint8_t>(header[0]));
  if (answering == nullptr || !IsPacket(header, answering->answerId, kAcknowledge, 0)) {
    error = "the calculator answered the screen request with " + Hex(header);
    return Asking::kUnanswered;
  }
  if (askedRow == nullptr) {
    calculator = answering;
  } else if (answering->answerId == askedRow->answerId) {
    calculator = askedRow;  // a Titanium answers as a TI-89 does
  } else {
    error = "the calculator answered the screen request with " + Hex(header) + ": a " +
            ModelsAnswering(answering->answerId) + ", not the " + askedRow->name + "; try --model auto";
    return Asking::kUnanswered;
  }
  return Asking::kAnswered;
}

// Asks the calculator that answered as `row` for its version; the hardware
// byte, or -1 when the exchange did not run whole.
int AskHardware(PacketWire& wire, const CalculatorRow& row, std::chrono::milliseconds wait) {
  PacketHeader header;
  const auto acknowledged = [&] {
    return wire.ReceiveHeader(wait, header) && IsPacket(header, row.answerId, kAcknowledge, 0);
  };
  if (!wire.SendPacket(row.pcId, kVersionRequest) || !acknowledged()) return -1;
  if (!wire.SendPacket(row.pcId, kContinue) || !acknowledged()) return -1;
  if (!wire.ReceiveHeader(wait, header) || header[0] != row.answerId || header[1] != kData ||
      Length(header) < 6 || Length(header) > 64)
    return -1;
  std::vector<uint8_t> version;
  bool sumRight = false;
  std::string error;
  if (!wire.ReceiveData(static_cast<size_t>(Length(header)), version, sumRight, error) || !sumRight) return -1;
  if (!wire.SendPacket(row.pcId, kAcknowledge)) return -1;
  return version[5];
}

class Search {
 public:
  Search(PacketWire& wire, std::chrono::milliseconds wait, Screen& screen)
      : wire_(wire), wait_(wait), probeWait_(std::min(wait, kProbeWait)), screen_(screen) {}

  // Whichever calculator is there, `first` asked first; firstExactly says
  // whether it was named exactly when it answered last.
  std::string Run(CalculatorModel first, bool firstExactly, CalculatorModel& answered, bool& exact) {
    const CalculatorRow& firstRow = CalculatorRowOf(first);
    std::vector<uint8_t> asked;
    if (OnLinkPort(firstRow)) {
      const Asking asking = Probe(firstRow.pcId, probeWait_);
      // The model of last time answering by its ids again is that model.
      if (asking == Asking::kAnswered && calculator_->answerId == firstRow.answerId) {
        calculator_ = &firstRow;
        if (firstExactly) {
          exact = true;
          return TakeScreen(answered, exact);
        }
      }
      if (asking != Asking::kUnanswered) return Found(answered, exact);
      asked.push_back(firstRow.pcId);
    }
    if (!wire_.SendPacket(kAnyCalculator, kReadyCheck)) return kRequestNotTaken;
    PacketHeader header;
    const CalculatorRow* ready = nullptr;
    if (wire_.ReceiveHeader(probeWait_, header)) {
      ready = CalculatorAnswering(static_cast<uint8_t>(header[0]));
      if (ready && !IsPacket(header, ready->answerId, kAcknowledge, 0)) ready = nullptr;
    }
    if (ready) return AskReady(*ready, answered, exact);
    wire_.Drain();
    const std::vector<uint8_t> all = ProbeAddresses();
    std::vector<uint8_t> left;
    for (uint8_t address : all)
      if (std::find(asked.begin(), asked.end(), address) == asked.end()) left.push_back(address);
    for (size_t i = 0; i < left.size(); ++i) {
      const bool last = i + 1 == left.size();
      if (Probe(left[i], last ? wait_ : probeWait_) != Asking::kUnanswered || last) return Found(answered, exact);
    }
    return error_;
  }

 private:
  // A screen request to address; on silence or another answer what came is dropped.
  Asking Probe(uint8_t address, std::chrono::milliseconds wait) {
    asking_ = AskScreen(wire_, nullptr, address, wait, calculator_, error_);
    if (asking_ == Asking::kUnanswered) wire_.Drain();
    return asking_;
  }

  // The screen of the calculator that acknowledged, named as it is, or as
  // the TI-84 Plus C Silver Edition when its colour screen comes.
  std::string TakeScreen(CalculatorModel& answered, bool& exact) {
    answered = calculator_->model;
    return ReceiveScreen(answered, exact);
  }

  std::string ReceiveScreen(CalculatorModel& answered, bool& exact) {
    bool colour = false;
    std::string error = ReceiveAnsweredScreen(wire_, *calculator_, false, wait_, screen_, &colour);
    if (colour) {
      calculator_ = &CalculatorRowOf(CalculatorModel::kTi84PlusCse);
      answered = calculator_->model;
      exact = true;
    }
    return error;
  }

  // The screen of the calculator a probe found, or why not. A model whose
  // ids others share and whose version tells them apart is then asked it.
  std::string Found(CalculatorModel& answered, bool& exact) {
    if (asking_ != Asking::kAnswered) return error_;
    exact = NamedByItsIds(*calculator_);
    if (std::string error = TakeScreen(answered, exact); !error.empty()) return error;
    if (!exact && calculator_->readyCheck) {
      const int hardware = AskHardware(wire_, *calculator_, wait_);
      const CalculatorModel model = hardware < 0 ? CalculatorModel::kAuto
                                                 : ModelOfHardware(static_cast<uint8_t>(hardware));
      if (model != CalculatorModel::kAuto && CalculatorRowOf(model).answerId == calculator_->answerId) {
        answered = model;
        exact = true;
      } else {
        wire_.Drain();  // the screen is in: only the name stays open
      }
    }
    return {};
  }

  // A calculator answered the ready check: which of those with its ids it
  // is, where the version tells, then its screen.
  std::string AskReady(const CalculatorRow& ready, CalculatorModel& answered, bool& exact) {
    const CalculatorRow* row = &ready;
    exact = NamedByItsIds(ready);
    if (!exact && ready.readyCheck) {
      // It has shown it is there: it gets the whole wait, as for its screen.
      const int hardware = AskHardware(wire_, ready, wait_);
      const CalculatorModel model = hardware < 0 ? CalculatorModel::kAuto
                                                 : ModelOfHardware(static_cast<uint8_t>(hardware));
      if (model != CalculatorModel::kAuto && CalculatorRowOf(model).answerId == ready.answerId) {
        row = &CalculatorRowOf(model);
        exact = true;
      } else {
        wire_.Drain();
      }
    }
    const Asking asking = AskScreen(wire_, nullptr, row->pcId, wait_, calculator_, error_);
    if (asking != Asking::kAnswered) return error_;
    if (calculator_->answerId != row->answerId) exact = NamedByItsIds(*calculator_);
    else calculator_ = row;
    answered = calculator_->model;
    return ReceiveScreen(answered, exact);
  }

  PacketWire& wire_;
  std::chrono::milliseconds wait_;
  std::chrono::milliseconds probeWait_;
  Screen& screen_;
  Asking asking_ = Asking::kUnanswered;
  const CalculatorRow* calculator_ = nullptr;
  std::string error_ = "the calculator did not answer the screen request";
};

std::string Exchange(PacketWire& wire, CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                     CalculatorModel& answered, CalculatorModel first, bool& exact) {
  if (asked == CalculatorModel::kAuto) return Search(wire, wait, screen).Run(first, exact, answered, exact);
  if (std::string unreachable = UnreachableOnLinkPort(asked); !unreachable.empty()) return unreachable;
  const CalculatorRow& row = CalculatorRowOf(asked);
  std::string error;
  const CalculatorRow* calculator = nullptr;
  if (AskScreen(wire, &row, row.pcId, wait, calculator, error) != Asking::kAnswered) return error;
  answered = asked;
  exact = true;
  return ReceiveAnsweredScreen(wire, row, true, wait, screen);
}

}  // namespace

std::string ExchangeScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                           CalculatorModel& answered, const CutOff& cutOff, CalculatorModel first, bool* exact) {
  PacketWire wire(link, cutOff);
  bool named = exact != nullptr && *exact;
  std::string error = Exchange(wire, asked, wait, screen, answered, first, named);
  if (exact) *exact = named;
  if (!error.empty()) wire.Drain();
  return error;
}

}  // namespace lumigrab
