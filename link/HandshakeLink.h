// The parallel port's link: the calculator's two-line bit handshake on a
// register pair (link/Registers.h). It receives the transfers the calculator
// starts with the handshake counted in polls, and runs the exchanges the PC
// starts (the screen request) with every wait bounded by the clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

#include "link/Link.h"
#include "link/Registers.h"
#include "protocol/Lines.h"
#include "protocol/Patience.h"

namespace lumigrab {

// The calculator gives up on a transition it waits for after about this
// long, so waiting as long for each of its own never abandons a calculator
// that is still in time.
inline constexpr std::chrono::milliseconds kTransitionTimeout = kCalculatorPatience;

// How long both lines must stay idle before the PC takes one to send: time
// for a calculator that has just sent a byte to see the PC's last answer let
// go, before a line goes low again.
inline constexpr std::chrono::milliseconds kIdleBeforeSending{1};

class HandshakeLink : public Link {
 public:
  // On registers of its own, or on the caller's, which must outlive it.
  explicit HandshakeLink(std::unique_ptr<Registers> registers,
                         std::chrono::milliseconds transitionTimeout = kTransitionTimeout);
  explicit HandshakeLink(Registers& registers,
                         std::chrono::milliseconds transitionTimeout = kTransitionTimeout);

  // Chooses the register pair, 0 for LPT1's (status 0x379, data 0x378) and
  // 1 for LPT2's (0x279, 0x278), and opens the link on it, claiming it. Any
  // other index leaves the link as it was. Open() alone claims the pair
  // chosen last, LPT1's before any.
  void SelectPort(int index);
  // The pair chosen: 0 for LPT1's, 1 for LPT2's.
  int Pair() const { return pair_; }

  // One 16-bit register read/write. Any address outside the two known pairs
  // is refused: a read gives 0xFFFF (a floating bus) and a write does nothing.
  uint16_t ReadPort(uint16_t address);
  void WritePort(uint16_t address, uint16_t value);

  bool WaitWhileIdle(std::chrono::milliseconds limit, const CutOff& cutOff = {}) override;
  std::optional<bool> LinesIdle() override;
  bool AnotherTransferStarted() override;
  std::string LostReason() const override { return registers_.LostReason(); }

  std::string Describe() const override { return registers_.Describe(); }

 protected:
  // Claims the chosen pair.
  std::string Connect() override;
  // A transfer's bytes (its start or the next byte) come by ReceiveCounted,
  // an exchange's by ReceiveByteWithin.
  int Receive(const ByteWait& wait, const CutOff& cutOff) override;
  // Each byte by SendByte.
  std::string Send(const std::vector<uint8_t>& bytes, const CutOff& cutOff) override;

 private:
  // Receives one byte, least significant bit first. -1 when the calculator
  // did not complete it within kPollLimit counted polls, or cutOff was
  // reached. Nothing is written while no bit has started; an answer given
  // is let go (3 written) before giving up. The first byte of a transfer
  // (first) notes which transfer the registers say the calculator is in; a
  // later byte whose bit starts in another is -1 at once, that bit not
  // answered, so that the calculator's next transfer can be read whole.
  int ReceiveCounted(const CutOff& cutOff, bool first);
  // Sends one byte, least significant bit first. It first releases its own
  // lines (writes kReleased) and waits until both lines have been idle for
  // kIdleBeforeSending. For each bit the PC holds line B low for a 1
  // (kHoldLineB) or line A for a 0 (kHoldLineA), waits for the calculator to
  // answer on the other line, releases and waits for that line to be
  // released. Each wait, the one for idle lines included, lasts the
  // transition time-out and a few looks at the lines after it. False on a
  // time-out or once cut off; the data register holds kReleased afterwards.
  bool SendByte(int value, const CutOff& cutOff);
  // Receives one byte with the same handshake as ReceiveCounted, but waits
  // up to firstBitWait for the byte to start and up to the transition
  // time-out for each later transition. -1 on a time-out or once cut off;
  // unlike ReceiveCounted it leaves kReleased on the data register whenever
  // it wrote anything, so the link is always released.
  int ReceiveByteWithin(std::chrono::milliseconds firstBitWait, const CutOff& cutOff);

  std::unique_ptr<Registers> owned_;
  Registers& registers_;
  std::chrono::milliseconds transitionTimeout_;
  // The transfer the calculator was in at the last transfer's first bit.
  uint32_t transfer_ = 0;
  int pair_ = 0;
  // The claimed pair's registers; 0 while none is.
  uint16_t StatusPort = 0;
  uint16_t DataPort = 0;
};

}  // namespace lumigrab
