#include "link/virtual/VirtualCableRegisters.h"

#include <algorithm>
#include <utility>

#include "protocol/Lines.h"

namespace lumigrab {

namespace {

// Just after a change the other end is usually running and answers within a
// few microseconds: looking again at once for this long catches that without
// the latency of a sleep and a wake-up.
constexpr auto kSpinAfterChange = std::chrono::microseconds(50);
// A sleep on the futex overshoots its bound; later reads make up for it by
// returning at once while the run is behind its schedule. A run never falls
// further behind than this, so a process held up for a while does not then
// fire a burst of unpaced reads.
constexpr auto kMostBehind = std::chrono::milliseconds(2);

}  // namespace

std::unique_ptr<VirtualCableRegisters> VirtualCableRegisters::Open(const std::string& path,
                                                               std::string& error,
                                                               std::chrono::nanoseconds accessTime,
                                                               CableSharing sharing) {
  auto cable = VirtualCable::Open(path, CableEnd::kPc, error, sharing);
  if (!cable) return nullptr;
  return std::make_unique<VirtualCableRegisters>(std::move(cable), accessTime);
}

VirtualCableRegisters::VirtualCableRegisters(std::unique_ptr<VirtualCable> cable,
                                         std::chrono::nanoseconds accessTime,
                                         std::chrono::nanoseconds unchangedReadPace)
    : cable_(std::move(cable)), accessTime_(accessTime), pace_(unchangedReadPace) {}

VirtualCableRegisters::~VirtualCableRegisters() {
  if (cable_->PcData() != kCableIdleData) cable_->SetPcData(kCableIdleData);
}

void VirtualCableRegisters::WaitOutAccess(Clock::time_point start) const {
  // A busy wait: sleeping would take far longer than a port access. No
  // yielding either: on a busy machine a yield can hand the processor to
  // another process for a whole time slice, and the calculator's end does not
  // need it, because it sleeps until the cable changes and is woken then.
  while (Clock::now() - start < accessTime_) {
  }
}

void VirtualCableRegisters::StartRun(const CableWord& word, Clock::time_point now) {
  inRun_ = true;
  runWord_ = word.raw;
  runStart_ = now;
  due_ = now;
  unchangedReads_ = 0;
}

CableWord VirtualCableRegisters::ReadLines() {
  CableWord word = cable_->Word();
  auto now = Clock::now();
  if (!inRun_ || word.raw != runWord_ || pace_.count() <= 0) {
    StartRun(word, now);
    return word;
  }
  if (++unchangedReads_ <= kUnpacedReads) return word;
  due_ = std::max(due_ + pace_, now - kMostBehind);
  while (now < due_) {
    // Every change wakes the futex, and the kernel compares the word before
    // sleeping, so a change is never slept through.
    if (now - runStart_ >= kSpinAfterChange) cable_->WaitForChange(word, due_ - now);
    word = cable_->Word();
    now = Clock::now();
    if (word.raw != runWord_) {
      StartRun(word, now);
      break;
    }
  }
  return word;
}

uint16_t VirtualCableRegisters::Read(uint16_t address) {
  const auto start = Clock::now();
  const bool isStatus = address == kLpt1Status || address == kLpt2Status;
  uint16_t value = 0;
  if (isStatus) {
    const LineLevels lines = ReadLines().Lines();
    value = StatusWord(lines.aHigh, lines.bHigh);
  } else {
    value = cable_->PcData();
  }
  WaitOutAccess(start);
  return value;
}

void VirtualCableRegisters::Write(uint16_t address, uint16_t value) {
  const auto start = Clock::now();
  if (address == kLpt1Data || address == kLpt2Data) cable_->SetPcData(value & 0xFF);
  WaitOutAccess(start);
}

bool VirtualCableRegisters::WaitForLineChange(std::chrono::milliseconds limit) {
  // Compared with what the last status read saw: a change since then ends
  // the wait at once.
  CableWord seen = cable_->Word();
  if (inRun_) seen.raw = runWord_;
  cable_->WaitForChange(seen, limit);
  return true;
}

}  // namespace lumigrab
