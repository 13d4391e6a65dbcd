// A serial or USB link cable behind the port list: it stands behind both
// entries, opens on the first claim, and answers ReceiveByte with the bytes
// the cable hands over, on the time-outs the calculator's transfer needs.
//
// ReceiveByte takes no arguments, so the source tells waiting for a transfer
// from being inside one by what it last handed out:
// - Idle (nothing handed out yet, or the last call found nothing): wait at
//   most kIdleWait for a first byte, so a timer tick stays short.
// - In a transfer (the last call gave a byte): wait up to kByteTimeOut, the
//   calculator's own patience; a byte that does not come is a time-out.
// - After a failed transfer the cable may still hold, or go on delivering, the
//   rest of it; those bytes must not be read as a new header. So after an
//   in-transfer time-out, and after the caller stopped asking mid-stream (a
//   gap of kAbandonedAfter, as the cycle's pause after a rejected header
//   makes) while bytes are waiting, the source first throws away whatever
//   arrives until the line has been quiet for kIdleWait, at most kIdleWait
//   of draining per call, answering -1 meanwhile.
//
// A cable unplugged while open is lost (LostReason says so) until it is
// back: every kRetryEvery a read or send tries to open it again, which costs
// a look at the system's device list while it is away; a claim (the entry
// chosen again) opens it at once. Each answers -1 or fails meanwhile.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "link/ByteSource.h"
#include "link/PortBackend.h"
#include "link/cable/ByteCable.h"
#include "protocol/Patience.h"

class ByteCableBackend : public PortBackend, public ByteSource {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  static constexpr std::chrono::milliseconds kIdleWait{100};
  static constexpr std::chrono::milliseconds kByteTimeOut = kCalculatorPatience;
  static constexpr std::chrono::milliseconds kAbandonedAfter{1000};
  static constexpr std::chrono::milliseconds kRetryEvery{500};

  explicit ByteCableBackend(std::unique_ptr<ByteCable> cable, Now now = Clock::now);

  // Opens the cable the first time (and again after a failed try); the same
  // cable answers for either pair.
  std::string Claim(uint16_t dataPort) override;
  // No registers behind a byte cable: reads float, writes go nowhere.
  uint16_t Read(uint16_t) override { return 0xFFFF; }
  void Write(uint16_t, uint16_t) override {}
  ByteSource* Bytes() override { return this; }
  std::string Describe() const override { return cable_->Where(); }
  std::string LinkName() const override { return cable_->Name(); }
  // "the SilverLink cable was unplugged" while it is away.
  std::string LostReason() const override;
  std::string LostStatus() const override;

  int ReceiveByte() override;
  int ReceiveByteWithin(std::chrono::milliseconds wait) override;
  std::string SendBytes(const std::vector<uint8_t>& bytes) override;

 private:
  enum class State { kIdle, kInTransfer, kDraining };

  // Throws bytes away for at most kIdleWait; idle again once a whole
  // kIdleWait passed without one.
  void Drain();
  // After the cable failed: whether it was unplugged.
  void NoteFailure();
  // Whether the cable is open, after another try when it was lost and the
  // time for one has come.
  bool Reopened();

  std::unique_ptr<ByteCable> cable_;
  Now now_;
  State state_ = State::kIdle;
  Clock::time_point lastByte_{};
  bool lost_ = false;
  Clock::time_point nextTry_{};
};
