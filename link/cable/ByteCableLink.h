// A serial or USB link cable as the link: it runs the calculator's bit
// handshake itself and hands over whole bytes. It opens the cable on the
// first Open(), and again on a later one while the cable is not open.
//
// How long a receive waits is what the caller waits for:
// - The start of a transfer: at most kIdleWait, so a timer tick stays short.
// - The next byte inside a transfer: up to kTransferSilence. A silence that
//   long ends the transfer: a calculator that gave up and started again
//   within its own patience must not have its next transfer taken for the
//   rest of this one. The cable itself holds what arrives while this
//   process is not running, so the bound need only be far longer than the
//   gaps a cable shows inside one transfer (bench/README.md has them).
// - A byte of an exchange the PC started: the caller's wait.
// After a failed transfer the cable may still hold, or go on delivering, the
// rest of it; those bytes must not be read as a new header. The caller says
// so (DiscardRestOfTransfer), and then, before the next transfer start is
// looked for, whatever arrives is thrown away until the line has been quiet
// for kIdleWait, at most kIdleWait of it per receive, which answers -1
// meanwhile. An exchange reads its answer whole or drains what is left of it
// itself, so it ends any such throwing away.
//
// A cable unplugged while open is lost (LostReason says so) until it is
// back: every kRetryEvery a receive or send tries to open it again, which
// costs a look at the system's device list while it is away; Open() opens it
// again at once. Each answers -1 or fails meanwhile.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "link/Link.h"
#include "link/cable/ByteCable.h"
#include "protocol/Patience.h"

namespace lumigrab {

class ByteCableLink : public Link {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  static constexpr std::chrono::milliseconds kIdleWait{100};
  // On the cables' fixtures, on a machine loaded far past its two cores, the
  // longest gap between bytes was 310 ms on the GrayLink and a byte took up
  // to 900 ms on the BlackLink, whose library bounds each wait on a line
  // rather than the byte (bench/README.md). A calculator that gives up on
  // the PC waits 1.5 s first. The library counts in tenths of a second.
  static constexpr std::chrono::milliseconds kTransferSilence{1000};
  static_assert(kTransferSilence < kCalculatorPatience,
                "a calculator that gave up and started again must be told apart");
  static constexpr std::chrono::milliseconds kRetryEvery{500};

  explicit ByteCableLink(std::unique_ptr<ByteCable> cable, Now now = Clock::now);

  void DiscardRestOfTransfer() override { draining_ = true; }
  // "the SilverLink cable was unplugged" while it is away.
  std::string LostReason() const override;
  std::string LostStatus() const override;

  std::string Name() const override { return cable_->Name(); }
  std::string Describe() const override { return cable_->Where(); }

 protected:
  // Opens the cable the first time (and again after a failed try or while it
  // is lost).
  std::string Connect() override;
  // A byte cable keeps its own time-outs (a byte at most kTransferSilence), so a
  // cut-off holds within one of them without standing between.
  int Receive(const ByteWait& wait, const CutOff& cutOff) override;
  std::string Send(const std::vector<uint8_t>& bytes, const CutOff& cutOff) override;
  // An exchange's bytes in one call of the cable; anything else byte by byte.
  size_t ReceiveBlock(std::span<uint8_t> bytes, const ByteWait& wait, const CutOff& cutOff) override;

 private:
  // One byte within wait; -1 on a time-out or a failure.
  int Take(std::chrono::milliseconds wait);
  // Throws bytes away for at most kIdleWait; done once a whole kIdleWait
  // passed without one.
  void Drain();
  // After the cable failed: whether it was unplugged.
  void NoteFailure();
  // Whether the cable is open, after another try when it was lost and the
  // time for one has come.
  bool Reopened();

  std::unique_ptr<ByteCable> cable_;
  Now now_;
  bool draining_ = false;
  bool lost_ = false;
  Clock::time_point nextTry_{};
};

}  // namespace lumigrab
