// The simulated calculator: its end of the link as a state machine advanced
// one step at a time. It sends bytes least significant bit first: it holds line B low for a
// 1 or line A low for a 0, waits for the PC's answer on the other line,
// releases its line and waits for the answer to be released. While it sends
// nothing it listens: the PC sends bytes the same way, and the calculator answers
// each bit on the other line until the PC lets its line go. Time is counted
// in steps, so whoever drives it decides how long a step is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "protocol/Lines.h"

namespace lumigrab {

// A misbehaviour injected before or during one bit of a transfer.
struct BitFault {
  size_t bit = 0;         // bit number within the transfer, from 0
  int stallSteps = 0;     // steps of silence before the bit starts
  bool bothLow = false;   // hold both lines low at the start of the bit
};

// A misbehaviour injected into one bit the calculator receives.
struct AnswerFault {
  size_t bit = 0;           // bit number since the faults were set, from 0
  bool silent = false;      // never answer the bit
  bool keepAnswer = false;  // answer it, but never let the answer go
};

class SimulatedCalculator {
 public:
  struct Options {
    int responseDelay = 0;      // steps between noticing an answer and reacting to it
    int transitionTimeout = 0;  // steps to wait for the PC before giving up; 0: forever
  };

  SimulatedCalculator() = default;
  explicit SimulatedCalculator(Options options) : options_(options) {}

  // Queues a transfer (any bytes, header included); replaces one in progress
  // and drops a byte half received.
  void Send(std::vector<uint8_t> bytes, std::vector<BitFault> faults = {});
  // Drops the transfer in progress, and a byte half received, and releases
  // both lines. It listens again once it has seen both lines idle.
  void Abort();

  // Misbehaviours for the bits received from now on, counted from 0.
  void SetAnswerFaults(std::vector<AnswerFault> faults);
  // The bytes received whole since the last call, oldest first.
  std::vector<uint8_t> TakeReceived() { return std::exchange(received_, {}); }

  // Advances one step, seeing each line's level (true: high). Returns the
  // lines the calculator holds low afterwards.
  uint8_t Step(bool lineAHigh, bool lineBHigh);

  // Sending a transfer.
  bool Busy() const { return phase_ != Phase::kIdle; }
  // In the middle of a byte from the PC.
  bool Receiving() const { return listen_ == Listen::kAnswering || rxBits_ > 0; }
  uint8_t Held() const { return held_; }
  size_t BytesSent() const { return bitsDone_ / 8; }
  // The transfer's last bit answered and its line let go: the PC has every
  // byte, and only its letting go of the answer is still to be seen.
  bool LastBitAnswered() const { return phase_ == Phase::kReleased && bitsDone_ + 1 >= bytes_.size() * 8; }
  size_t BytesReceived() const { return bytesReceived_; }
  // Transfers and bytes given up because the PC stopped in the middle.
  int TimeOuts() const { return timeOuts_; }

 private:
  enum class Phase { kIdle, kStall, kHolding, kReleased };
  // Receiving: waiting to see both lines idle, waiting for a bit, answering one.
  enum class Listen { kDeaf, kReady, kAnswering };

  void StartBit();
  void NextBit();
  // True once `ready` has held for responseDelay further steps.
  bool Settled(bool ready);
  uint8_t Receive(bool lineAHigh, bool lineBHigh);
  void DropPartialByte();
  const AnswerFault* FaultForBit() const;

  Options options_;
  std::vector<uint8_t> bytes_;
  std::vector<BitFault> faults_;
  Phase phase_ = Phase::kIdle;
  size_t bitsDone_ = 0;
  uint8_t held_ = 0;
  int stallLeft_ = 0;
  int bothLowLeft_ = 0;
  int delayLeft_ = 0;
  int waited_ = 0;
  int timeOuts_ = 0;

  Listen listen_ = Listen::kDeaf;
  std::vector<AnswerFault> answerFaults_;
  size_t bitsAnswered_ = 0;  // since the faults were set
  bool rxOne_ = false;       // the bit being answered
  int rxBits_ = 0;           // bits of the byte so far
  uint8_t rxByte_ = 0;
  int rxWaited_ = 0;
  std::vector<uint8_t> received_;
  size_t bytesReceived_ = 0;
};

}  // namespace lumigrab
