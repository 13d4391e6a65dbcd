/*
 * Serves a byte cable to a caller that polls for one byte at a time and gets -1 when there is
 * none. Claim must come first, since Reopened retries only a cable marked lost. Reads and sends
 * pass through Reopened, and their failures go to NoteFailure, which decides whether the cable is
 * lost. state_ carries over between ReceiveByte calls and picks the wait or the draining.
 */
#include "link/cable/ByteCableBackend.h"

#include <utility>

ByteCableBackend::ByteCableBackend(std::unique_ptr<ByteCable> cable, Now now)
    : cable_(std::move(cable)), now_(std::move(now)) {}

std::string ByteCableBackend::Claim(uint16_t) {
  if (cable_->IsOpen()) return {};
  state_ = State::kIdle;
  // Lost or not before, what this opening says is what counts now.
  lost_ = false;
  return cable_->Open();
}

std::string ByteCableBackend::LostReason() const {
  return lost_ ? "the " + cable_->Name() + " cable was unplugged" : std::string();
}

std::string ByteCableBackend::LostStatus() const {
  return lost_ ? "No access to " + cable_->Name() + ": the cable was unplugged" : std::string();
}

// A failure with the cable still plugged in leaves lost_ and state_ as they were.
void ByteCableBackend::NoteFailure() {
  if (!cable_->Unplugged()) return;
  lost_ = true;
  state_ = State::kIdle;
  nextTry_ = now_() + kRetryEvery;
}

bool ByteCableBackend::Reopened() {
  if (cable_->IsOpen()) return true;
  if (!lost_ || now_() < nextTry_) return false;
  // Set before the attempt, so a failed one waits too: lost at 0 ms, tried at 500 ms, then not
  // before 1000 ms.
  nextTry_ = now_() + kRetryEvery;
  if (!cable_->Open().empty()) return false;
  lost_ = false;
  state_ = State::kIdle;
  return true;
}

// If time runs out while bytes still arrive, state_ stays kDraining and the next ReceiveByte
// carries on.
void ByteCableBackend::Drain() {
  const Clock::time_point until = now_() + kIdleWait;
  uint8_t byte = 0;
  while (now_() < until) {
    const ByteCable::Result result = cable_->Receive(byte, kIdleWait);
    if (result == ByteCable::Result::kFailed) NoteFailure();
    if (result != ByteCable::Result::kByte) {
      state_ = State::kIdle;
      return;
    }
  }
}

int ByteCableBackend::ReceiveByte() {
  if (!Reopened()) return -1;
  // Checked before the draining test, so leftovers found after a long gap are drained in this same
  // call. With nothing pending, the call goes on as an idle wait.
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
      NoteFailure();
      break;
  }
  state_ = State::kIdle;
  return -1;
}

int ByteCableBackend::ReceiveByteWithin(std::chrono::milliseconds wait) {
  // An exchange reads its answer whole or drains what is left of it, so
  // nothing of it is pending for the reception cycle afterwards.
  state_ = State::kIdle;
  if (!Reopened()) return -1;
  uint8_t byte = 0;
  const ByteCable::Result result = cable_->Receive(byte, wait);
  if (result == ByteCable::Result::kFailed) NoteFailure();
  return result == ByteCable::Result::kByte ? byte : -1;
}

std::string ByteCableBackend::SendBytes(const std::vector<uint8_t>& bytes) {
  if (!Reopened()) return lost_ ? LostReason() : "the cable is not open";
  const std::string problem = cable_->Send(bytes);
  if (!problem.empty()) NoteFailure();
  return problem;
}
