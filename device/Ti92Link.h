// The calculator's end of the link, as a state machine advanced one step at a
// time. It sends bytes least significant bit first: it holds line B low for a
// 1 or line A low for a 0, waits for the PC's answer on the other line,
// releases its line and waits for the answer to be released. Time is counted
// in steps, so whoever drives it decides how long a step is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The lines a device holds low, as a bit mask.
inline constexpr uint8_t kHoldA = 0x01;  // line A, status bit 0x10
inline constexpr uint8_t kHoldB = 0x02;  // line B, status bit 0x20

// A misbehaviour injected before or during one bit of a transfer.
struct BitFault {
  size_t bit = 0;         // bit number within the transfer, from 0
  int stallSteps = 0;     // steps of silence before the bit starts
  bool bothLow = false;   // hold both lines low at the start of the bit
};

class Ti92Link {
 public:
  struct Options {
    int responseDelay = 0;      // steps between noticing an answer and reacting to it
    int transitionTimeout = 0;  // steps to wait for an answer before giving up; 0: forever
  };

  Ti92Link() = default;
  explicit Ti92Link(Options options) : options_(options) {}

  // Queues a transfer (any bytes, header included); replaces one in progress.
  void Send(std::vector<uint8_t> bytes, std::vector<BitFault> faults = {});
  // Drops the transfer in progress and releases both lines.
  void Abort();

  // Advances one step, seeing each line's level (true: high). Returns the
  // lines the device holds low afterwards.
  uint8_t Step(bool lineAHigh, bool lineBHigh);

  bool Busy() const { return phase_ != Phase::kIdle; }
  uint8_t Held() const { return held_; }
  size_t BytesSent() const { return bitsDone_ / 8; }
  int TimeOuts() const { return timeOuts_; }

 private:
  enum class Phase { kIdle, kStall, kHolding, kReleased };

  void StartBit();
  void NextBit();
  // True once `ready` has held for responseDelay further steps.
  bool Settled(bool ready);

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
};
