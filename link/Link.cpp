#include "link/Link.h"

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

bool Link::WaitWhileIdle(std::chrono::milliseconds, const CutOff&) { return false; }

}  // namespace lumigrab
