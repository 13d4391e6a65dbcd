#include "link/cable/ByteCableBackend.h"

#include <utility>

ByteCableBackend::ByteCableBackend(std::unique_ptr<ByteCable> cable, Now now)
    : cable_(std::move(cable)), now_(std::move(now)) {}

std::string ByteCableBackend::Claim(uint16_t) {
  if (cable_->IsOpen()) return {};
  state_ = State::kIdle;
  return cable_->Open();
}

void ByteCableBackend::Drain() {
  const Clock::time_point until = now_() + kIdleWait;
  uint8_t byte = 0;
  while (now_() < until) {
    if (cable_->Receive(byte, kIdleWait) != ByteCable::Result::kByte) {
      state_ = State::kIdle;
      return;
    }
  }
}

int ByteCableBackend::ReceiveByte() {
  if (!cable_->IsOpen()) return -1;
  if (state_ == State::kInTransfer && now_() - lastByte_ >= kAbandonedAfter)
    state_ = cable_->Pending() ? State::kDraining : State::kIdle;
  if (state_ == State::kDraining) {
    Drain();
    return -1;
  }

  uint8_t byte = 0;
  const auto wait = state_ == State::kInTransfer ? kByteTimeOut : kIdleWait;
  switch (cable_->Receive(byte, wait)) {
    case ByteCable::Result::kByte:
      state_ = State::kInTransfer;
      lastByte_ = now_();
      return byte;
    case ByteCable::Result::kTimeOut:
      // Inside a transfer the rest of it may still trickle in: drain it first.
      if (state_ == State::kInTransfer) state_ = State::kDraining;
      return -1;
    case ByteCable::Result::kFailed:
      break;
  }
  state_ = State::kIdle;
  return -1;
}

int ByteCableBackend::ReceiveByteWithin(std::chrono::milliseconds wait) {
  // An exchange reads its answer whole or drains what is left of it, so
  // nothing of it is pending for the reception cycle afterwards.
  state_ = State::kIdle;
  if (!cable_->IsOpen()) return -1;
  uint8_t byte = 0;
  return cable_->Receive(byte, wait) == ByteCable::Result::kByte ? byte : -1;
}

std::string ByteCableBackend::SendBytes(const std::vector<uint8_t>& bytes) {
  if (!cable_->IsOpen()) return "the cable is not open";
  return cable_->Send(bytes);
}
