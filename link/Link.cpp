#include "link/Link.h"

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

bool Link::WaitWhileIdle(std::chrono::milliseconds, const CutOff&) { return false; }

}  // namespace lumigrab
