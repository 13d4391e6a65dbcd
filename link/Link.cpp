#include "link/Link.h"

#include "link/ScreenPackets.h"

namespace lumigrab {

std::string Link::Open() {
  opened_ = true;
  problem_ = Connect();
  return problem_;
}

int Link::ReceiveByte(const ByteWait& wait, const CutOff& cutOff) {
  return IsOpen() ? Receive(wait, cutOff) : -1;
}

size_t Link::ReceiveBytes(std::span<uint8_t> bytes, const ByteWait& wait, const CutOff& cutOff) {
  return IsOpen() ? ReceiveBlock(bytes, wait, cutOff) : 0;
}

size_t Link::ReceiveBlock(std::span<uint8_t> bytes, const ByteWait& wait, const CutOff& cutOff) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    const int byte = Receive(wait, cutOff);
    if (byte < 0) return i;
    bytes[i] = static_cast<uint8_t>(byte);
  }
  return bytes.size();
}

std::string Link::SendBytes(const std::vector<uint8_t>& bytes, const CutOff& cutOff) {
  if (!IsOpen()) return problem_.empty() ? "the link is not open" : problem_;
  return Send(bytes, cutOff);
}

std::string Link::FetchScreen(CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                              CalculatorModel& answered, const CutOff& cutOff) {
  answeredExactly_ = true;
  std::string error = AskForScreen(asked, wait, screen, answered, cutOff);
  if (error.empty() && asked == CalculatorModel::kAuto) PreferModel(answered, answeredExactly_);
  // A link that went away meanwhile is why, whatever the exchange ran into.
  if (!error.empty()) {
    const std::string lost = LostReason();
    if (!lost.empty()) error = lost;
  }
  return error;
}

std::string Link::AskForScreen(CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                               CalculatorModel& answered, const CutOff& cutOff) {
  bool exactly = preferredExactly_;
  std::string error = ExchangeScreen(*this, asked, wait, screen, answered, cutOff, preferred_, &exactly);
  answeredExactly_ = exactly;
  return error;
}

bool Link::WaitWhileIdle(std::chrono::milliseconds, const CutOff&) { return false; }

}  // namespace lumigrab
