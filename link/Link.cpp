#include "link/Link.h"

#include "link/ScreenPackets.h"

namespace lumigrab {

void Link::SelectPort(int index) {
  if (index != 0 && index != 1) return;
  entry_ = index;
  problem_ = Open(index);
}

std::string Link::EntryName() const {
  if (entry_ < 0) return {};
  return entry_ == 1 ? "LPT2" : "LPT1";
}

std::string Link::NoAccessText() const {
  if (problem_.empty()) return {};
  std::string name = Name();
  if (name.empty()) name = EntryName();
  return "No access to " + name + ": " + problem_;
}

std::string Link::PortDescription() const {
  if (!Usable()) return {};
  const std::string what = Describe();
  return what.empty() ? std::string() : EntryName() + " is " + what;
}

int Link::ReceiveByte(const ByteWait& wait, const CutOff& cutOff) {
  return Usable() ? Receive(wait, cutOff) : -1;
}

size_t Link::ReceiveBytes(std::span<uint8_t> bytes, const ByteWait& wait, const CutOff& cutOff) {
  return Usable() ? ReceiveBlock(bytes, wait, cutOff) : 0;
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
  if (!Usable()) return problem_.empty() ? "no port is chosen" : problem_;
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
