// The PC's end of a virtual cable as the port's registers: the same cable
// answers behind both pairs. Accesses follow one another no faster than a
// set time each, as on a real port, and a status read that finds the lines
// as the one before did waits a little for them to change, so that a byte's
// poll-count time-out lasts about as long as the calculator's own patience.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "link/Registers.h"
#include "link/virtual/SpinOrSleep.h"
#include "link/virtual/VirtualCable.h"
#include "protocol/Lines.h"
#include "protocol/Patience.h"

namespace lumigrab {

class VirtualCableRegisters : public Registers {
 public:
  using Clock = std::chrono::steady_clock;

  // About what one access to a real parallel port costs. An access returns
  // no earlier than this after the one before it returned; time the PC spent
  // waiting in between (for the calculator, or held up by the machine) counts
  // towards that, up to kAccessCredit, so a PC that has just waited does not
  // then spin as well.
  static constexpr std::chrono::nanoseconds kAccessTime = std::chrono::microseconds(1);
  // The slowest access a port may be given: at this pace a byte's poll limit
  // lasts the calculator's whole patience. A slower one would have the PC
  // wait for a byte longer than the calculator waits for the PC, long after
  // a calculator that gave up has begun again, and would hold up every
  // look at the cut-off between two accesses for as long.
  static constexpr std::chrono::nanoseconds kLongestAccessTime =
      std::chrono::nanoseconds(kCalculatorPatience) / kPollLimit;
  static constexpr std::chrono::nanoseconds kAccessCredit = std::chrono::microseconds(8);
  // The reads right after a change are the PC's own steps, not a wait for the
  // other end: the settling reads after a bit, and the read that finds the
  // next bit already started. They return at once.
  static constexpr int kUnpacedReads = 4;
  // Past those, a run of status reads that find the lines unchanged is paced:
  // each returns no earlier than this after the one before, on average
  // (unless the lines change first), so that a byte's poll limit lasts at
  // least as long as a calculator waits for the PC. A real port's polls alone
  // would last only a few tens of milliseconds here, less than a busy machine
  // may hold the calculator's process up.
  static constexpr int kPacedReads = kPollLimit - kUnpacedReads;
  static constexpr std::chrono::nanoseconds kUnchangedReadPace =
      (std::chrono::nanoseconds(kCalculatorPatience) + std::chrono::nanoseconds(kPacedReads - 1)) /
      kPacedReads;  // rounded up

  // Opens (or creates) the cable file as its PC end; nullptr with error set
  // when it cannot, or when another PC is attached.
  static std::unique_ptr<VirtualCableRegisters> Open(const std::string& path, std::string& error,
                                                   std::chrono::nanoseconds accessTime = kAccessTime,
                                                   CableSharing sharing = CableSharing::kOwnOnly);

  explicit VirtualCableRegisters(std::unique_ptr<VirtualCable> cable,
                               std::chrono::nanoseconds accessTime = kAccessTime,
                               std::chrono::nanoseconds unchangedReadPace = kUnchangedReadPace);
  // Leaves both of the PC's lines released, so that a later run on the same
  // file does not start with a line this run left low.
  ~VirtualCableRegisters() override;

  std::string Claim(uint16_t) override { return {}; }
  uint16_t Read(uint16_t address) override;
  void Write(uint16_t address, uint16_t value) override;
  bool CanWaitForLineChange() const override { return true; }
  bool WaitForLineChange(std::chrono::milliseconds limit) override;
  uint32_t TransferNumber() const override { return cable_->Transfer(); }
  std::string LostReason() const override { return cable_->Lost() ? cable_->LostText() : ""; }

  VirtualCable& Cable() { return *cable_; }

 private:
  void WaitOutAccess();
  // The cable as the status register shows it, paced as described above.
  CableWord ReadLines();
  void StartRun(const CableWord& word, Clock::time_point now);

  std::unique_ptr<VirtualCable> cable_;
  SpinOrSleep spin_;
  std::chrono::nanoseconds accessTime_;
  Clock::time_point accessDue_;  // when the latest access may return
  std::chrono::nanoseconds pace_;
  // The run of status reads that saw the same line word.
  bool inRun_ = false;
  uint32_t runWord_ = 0;
  int unchangedReads_ = 0;
  Clock::time_point runStart_;
  Clock::time_point due_;  // when the run's latest read may return
};

}  // namespace lumigrab
