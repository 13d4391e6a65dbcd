#include "link/HandshakeLink.h"

#include <utility>

namespace lumigrab {

namespace {

bool IsKnownRegister(uint16_t address) {
  return address == kLpt1Status || address == kLpt1Data || address == kLpt2Status ||
         address == kLpt2Data;
}

}  // namespace

HandshakeLink::HandshakeLink(std::unique_ptr<Registers> registers,
                             std::chrono::milliseconds transitionTimeout)
    : owned_(std::move(registers)), registers_(*owned_), transitionTimeout_(transitionTimeout) {}

HandshakeLink::HandshakeLink(Registers& registers, std::chrono::milliseconds transitionTimeout)
    : registers_(registers), transitionTimeout_(transitionTimeout) {}

void HandshakeLink::SelectPort(int index) {
  if (index != 0 && index != 1) return;
  pair_ = index;
  Open();
}

std::string HandshakeLink::Connect() {
  StatusPort = pair_ == 1 ? kLpt2Status : kLpt1Status;
  DataPort = pair_ == 1 ? kLpt2Data : kLpt1Data;
  return registers_.Claim(DataPort);
}

uint16_t HandshakeLink::ReadPort(uint16_t address) {
  return IsKnownRegister(address) ? registers_.Read(address) : 0xFFFF;
}

void HandshakeLink::WritePort(uint16_t address, uint16_t value) {
  if (IsKnownRegister(address)) registers_.Write(address, value);
}

int HandshakeLink::Receive(const ByteWait& wait, const CutOff& cutOff) {
  if (wait.what == ByteWait::For::kExchange) return ReceiveByteWithin(wait.within, cutOff);
  // A transfer's start and its later bytes alike: the count of polls, as the
  // calculator's own pace on a real port made it.
  return ReceiveCounted(cutOff, wait.what == ByteWait::For::kTransferStart);
}

std::string HandshakeLink::Send(const std::vector<uint8_t>& bytes, const CutOff& cutOff) {
  for (const uint8_t byte : bytes)
    if (!SendByte(byte, cutOff)) return "the calculator did not take a byte in time";
  return {};
}

int HandshakeLink::ReceiveCounted(const CutOff& cutOff, bool first) {
  int polls = 0;  // shared by every wait of all eight bits
  // Waits for `line` to read 1, counting each poll. False when the count
  // passes the limit first.
  const auto waitForRelease = [&](int line) {
    while ((ReadPort(StatusPort) & line) == 0) {
      if (++polls > kPollLimit || cutOff.Reached()) return false;
    }
    return true;
  };
  int byte = 0;
  for (int bit = 0; bit < 8; ++bit) {
    // Cut off: a calculator that keeps pace would otherwise carry the byte,
    // and the transfer, through to its end. Between bits nothing is held.
    if (cutOff.Reached()) return -1;
    int s = ReadPort(StatusPort) & kBothLines;
    while (s == kBothLines) {
      s = ReadPort(StatusPort) & kBothLines;
      if (++polls > kPollLimit || cutOff.Reached()) return -1;
    }
    // Read after the lines: the calculator counts a transfer before it takes
    // its first line, so a bit of the next transfer is never taken for one of
    // this. That one was given up; its bits so far make no picture.
    const uint32_t transfer = registers_.TransferNumber();
    if (first && bit == 0) {
      transfer_ = transfer;
    } else if (transfer != transfer_) {
      return -1;
    }
    // Line B low alone: a 1, answered on line A while waiting for B to be
    // released. Line A low (B either way): a 0, answered on B, waiting for A.
    const bool one = s == kLineA;
    byte = (byte >> 1) | (one ? 0x80 : 0);
    WritePort(DataPort, one ? kHoldLineA : kHoldLineB);
    const bool released = waitForRelease(one ? kLineB : kLineA);
    // Let our answer go even when giving up: left held through the caller's
    // pause, it would look to the calculator as if the PC were sending, and
    // our next poll would read our own line as a bit.
    WritePort(DataPort, kReleased);
    if (!released) return -1;
    // Settling delay before the next bit.
    for (int i = 0; i < 3; ++i) ReadPort(StatusPort);
  }
  return byte;
}

bool HandshakeLink::WaitWhileIdle(std::chrono::milliseconds limit, const CutOff& cutOff) {
  if (!IsOpen() || !registers_.CanWaitForLineChange()) return false;
  if ((ReadPort(StatusPort) & kBothLines) != kBothLines) return false;
  return registers_.WaitForLineChange(std::chrono::ceil<std::chrono::milliseconds>(cutOff.Within(limit)));
}

std::optional<bool> HandshakeLink::LinesIdle() {
  if (!IsOpen()) return std::nullopt;
  return (ReadPort(StatusPort) & kBothLines) == kBothLines;
}

bool HandshakeLink::AnotherTransferStarted() {
  return IsOpen() && registers_.TransferNumber() != transfer_;
}

}  // namespace lumigrab
