#include "calculator/SimulatedCalculator.h"

#include <utility>

namespace lumigrab {

namespace {

// How long a both-lines-low bit keeps line B down before going on as a 0 bit:
// long enough for a PC that is waiting for the bit to see both lines low.
constexpr int kBothLowSteps = 8;

}  // namespace

void SimulatedCalculator::Send(std::vector<uint8_t> bytes, std::vector<BitFault> faults) {
  bytes_ = std::move(bytes);
  faults_ = std::move(faults);
  bitsDone_ = 0;
  held_ = 0;
  phase_ = Phase::kIdle;
  DropPartialByte();
  listen_ = Listen::kDeaf;
  if (!bytes_.empty()) StartBit();
}

void SimulatedCalculator::Abort() {
  bytes_.clear();
  faults_.clear();
  held_ = 0;
  phase_ = Phase::kIdle;
  DropPartialByte();
  listen_ = Listen::kDeaf;
}

void SimulatedCalculator::SetAnswerFaults(std::vector<AnswerFault> faults) {
  answerFaults_ = std::move(faults);
  bitsAnswered_ = 0;
}

void SimulatedCalculator::DropPartialByte() {
  rxBits_ = 0;
  rxByte_ = 0;
}

const AnswerFault* SimulatedCalculator::FaultForBit() const {
  for (const AnswerFault& fault : answerFaults_)
    if (fault.bit == bitsAnswered_) return &fault;
  return nullptr;
}

void SimulatedCalculator::StartBit() {
  stallLeft_ = 0;
  bothLowLeft_ = 0;
  for (const BitFault& fault : faults_) {
    if (fault.bit != bitsDone_) continue;
    stallLeft_ += fault.stallSteps;
    if (fault.bothLow) bothLowLeft_ = kBothLowSteps;
  }
  delayLeft_ = options_.responseDelay;
  waited_ = 0;
  phase_ = Phase::kStall;
}

void SimulatedCalculator::NextBit() {
  ++bitsDone_;
  if (bitsDone_ / 8 >= bytes_.size()) {
    Abort();
    return;
  }
  StartBit();
}

bool SimulatedCalculator::Settled(bool ready) {
  if (!ready) return false;
  if (delayLeft_ > 0) {
    --delayLeft_;
    return false;
  }
  delayLeft_ = options_.responseDelay;
  waited_ = 0;
  return true;
}

uint8_t SimulatedCalculator::Receive(bool lineAHigh, bool lineBHigh) {
  const bool bothHigh = lineAHigh && lineBHigh;
  switch (listen_) {
    case Listen::kDeaf:
      // A line still low from before (the PC's answer to a transfer that was
      // given up, say) is no bit: listen only from idle lines on.
      if (bothHigh) {
        listen_ = Listen::kReady;
        delayLeft_ = options_.responseDelay;
        rxWaited_ = 0;
      }
      break;
    case Listen::kReady: {
      if (bothHigh) {
        // Inside a byte the PC has to go on with the next bit in time.
        if (rxBits_ > 0 && options_.transitionTimeout > 0 &&
            ++rxWaited_ > options_.transitionTimeout) {
          ++timeOuts_;
          DropPartialByte();
        }
        break;
      }
      if (!lineAHigh && !lineBHigh) break;  // the PC never holds both: no bit
      const AnswerFault* fault = FaultForBit();
      if ((fault && fault->silent) || !Settled(true)) break;
      rxOne_ = !lineBHigh;  // line B low: a 1
      held_ = rxOne_ ? kHoldA : kHoldB;
      listen_ = Listen::kAnswering;
      rxWaited_ = 0;
      break;
    }
    case Listen::kAnswering: {
      const AnswerFault* fault = FaultForBit();
      if (fault && fault->keepAnswer) break;
      if (options_.transitionTimeout > 0 && ++rxWaited_ > options_.transitionTimeout) {
        ++timeOuts_;
        held_ = 0;
        DropPartialByte();
        listen_ = Listen::kDeaf;
        break;
      }
      if (!Settled(rxOne_ ? lineBHigh : lineAHigh)) break;  // the PC's line let go?
      held_ = 0;
      rxByte_ = static_cast<uint8_t>((rxByte_ >> 1) | (rxOne_ ? 0x80 : 0));
      ++bitsAnswered_;
      if (++rxBits_ == 8) {
        received_.push_back(rxByte_);
        ++bytesReceived_;
        DropPartialByte();
      }
      // The PC's line is up again, so the next line to go low is its next bit.
      listen_ = Listen::kReady;
      rxWaited_ = 0;
      break;
    }
  }
  return held_;
}

uint8_t SimulatedCalculator::Step(bool lineAHigh, bool lineBHigh) {
  if (phase_ == Phase::kIdle) return Receive(lineAHigh, lineBHigh);
  const bool one = (bytes_[bitsDone_ / 8] >> (bitsDone_ % 8)) & 1;

  if (phase_ != Phase::kStall && options_.transitionTimeout > 0 &&
      ++waited_ > options_.transitionTimeout) {
    // The PC stopped answering: give up on the transfer, as the calculator does.
    ++timeOuts_;
    Abort();
    return held_;
  }

  switch (phase_) {
    case Phase::kStall:
      if (stallLeft_ > 0) {
        --stallLeft_;
        break;
      }
      held_ = bothLowLeft_ > 0 ? (kHoldA | kHoldB) : (one ? kHoldB : kHoldA);
      waited_ = 0;
      phase_ = Phase::kHolding;
      break;
    case Phase::kHolding:
      if (bothLowLeft_ > 0 && --bothLowLeft_ == 0) held_ = kHoldA;  // go on as a 0 bit
      if (bothLowLeft_ > 0) break;
      // The answer comes on the line the calculator is not holding.
      if (Settled(held_ == kHoldB ? !lineAHigh : !lineBHigh)) {
        held_ = 0;
        phase_ = Phase::kReleased;
      }
      break;
    case Phase::kReleased:
      if (Settled(lineAHigh && lineBHigh)) NextBit();
      break;
    case Phase::kIdle:
      break;
  }
  return held_;
}

}  // namespace lumigrab
