/*
 * Gives a caller bytes from a cable, with the wait chosen by what the caller says it is waiting
 * for. Connect makes the first opening; Receive, ReceiveBlock and Send then go through Reopened,
 * which retries a lost cable. Their failures go to NoteFailure, which marks the cable lost if it
 * was unplugged. draining_ is shared by the receives: a transfer start acts on it, an exchange
 * clears it.
 */
#include "link/cable/ByteCableLink.h"

#include <utility>

namespace lumigrab {

ByteCableLink::ByteCableLink(std::unique_ptr<ByteCable> cable, Now now)
    : cable_(std::move(cable)), now_(std::move(now)) {}

std::string ByteCableLink::Connect() {
  if (cable_->IsOpen()) return {};
  draining_ = false;
  // Lost or not before, what this opening says is what counts now.
  lost_ = false;
  return cable_->Open();
}

std::string ByteCableLink::LostReason() const {
  return lost_ ? "the " + cable_->Name() + " cable was unplugged" : std::string();
}

std::string ByteCableLink::LostStatus() const {
  return lost_ ? "No access to " + cable_->Name() + ": the cable was unplugged" : std::string();
}

void ByteCableLink::NoteFailure() {
  if (!cable_->Unplugged()) return;
  lost_ = true;
  draining_ = false;
  nextTry_ = now_() + kRetryEvery;
}

bool ByteCableLink::Reopened() {
  if (cable_->IsOpen()) return true;
  // A cable that was never opened is not lost, so it is not tried here; that is left to Connect.
  if (!lost_ || now_() < nextTry_) return false;
  nextTry_ = now_() + kRetryEvery;
  if (!cable_->Open().empty()) return false;
  lost_ = false;
  draining_ = false;
  return true;
}

// Leaves draining_ set when the time runs out with bytes still coming, so the next wait for a
// transfer start goes on throwing away.
void ByteCableLink::Drain() {
  const Clock::time_point until = now_() + kIdleWait;
  uint8_t byte = 0;
  while (now_() < until) {
    const ByteCable::Result result = cable_->Receive(byte, kIdleWait);
    if (result == ByteCable::Result::kFailed) NoteFailure();
    if (result != ByteCable::Result::kByte) {
      draining_ = false;
      return;
    }
  }
}

// A received 0xFF comes back as 255, so it cannot be mistaken for the -1 of no byte.
int ByteCableLink::Take(std::chrono::milliseconds wait) {
  uint8_t byte = 0;
  const ByteCable::Result result = cable_->Receive(byte, wait);
  if (result == ByteCable::Result::kFailed) NoteFailure();
  return result == ByteCable::Result::kByte ? byte : -1;
}

int ByteCableLink::Receive(const ByteWait& wait, const CutOff&) {
  if (!Reopened()) return -1;
  switch (wait.what) {
    case ByteWait::For::kTransferStart:
      if (draining_) {
        Drain();
        return -1;
      }
      return Take(kIdleWait);
    // A silence here does not set draining_; the caller has to ask for that through
    // DiscardRestOfTransfer.
    case ByteWait::For::kNextByte:
      return Take(kTransferSilence);
    case ByteWait::For::kExchange:
      draining_ = false;
      return Take(wait.within);
  }
  return -1;
}

size_t ByteCableLink::ReceiveBlock(std::span<uint8_t> bytes, const ByteWait& wait, const CutOff& cutOff) {
  // The base class handles the other waits, so the choice of time-out and the draining stay with
  // Receive.
  if (wait.what != ByteWait::For::kExchange) return Link::ReceiveBlock(bytes, wait, cutOff);
  if (!Reopened()) return 0;
  draining_ = false;
  ByteCable::Result result = ByteCable::Result::kByte;
  const size_t got = cable_->ReceiveBlock(bytes, wait.within, result);
  if (result == ByteCable::Result::kFailed) NoteFailure();
  return got;
}

std::string ByteCableLink::Send(const std::vector<uint8_t>& bytes, const CutOff&) {
  if (!Reopened()) return lost_ ? LostReason() : "the cable is not open";
  const std::string problem = cable_->Send(bytes);
  if (!problem.empty()) NoteFailure();
  return problem;
}

}  // namespace lumigrab
