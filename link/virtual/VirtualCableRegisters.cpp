#include "link/virtual/VirtualCableRegisters.h"

#include <algorithm>
#include <utility>

#include "protocol/Lines.h"

namespace lumigrab {

namespace {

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
    : cable_(std::move(cable)), spin_(*cable_), accessTime_(accessTime), pace_(unchangedReadPace) {}

VirtualCableRegisters::~VirtualCableRegisters() {
  if (cable_->PcData() != kCableIdleData) cable_->SetPcData(kCableIdleData);
}

void VirtualCableRegisters::WaitOutAccess() {
  auto now = Clock::now();
  cable_->SayRunning(now);
  accessDue_ = std::max(accessDue_, now - kAccessCredit) + accessTime_;
  // A busy wait: sleeping would take far longer than a port access. It only
  // comes to that in a run of accesses that found the calculator answering
  // at once, and so running itself.
  while (now < accessDue_) now = Clock::now();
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
    // Looking again at once only while the calculator is on a processor:
    // otherwise it is this end's sleep that lets it have one.
    if (!spin_.KeepLooking(runStart_, now)) cable_->WaitForChange(word, due_ - now);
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
  const bool isStatus = address == kLpt1Status || address == kLpt2Status;
  uint16_t value = 0;
  if (isStatus) {
    const LineLevels lines = ReadLines().Lines();
    value = StatusWord(lines.aHigh, lines.bHigh);
  } else {
    value = cable_->PcData();
  }
  WaitOutAccess();
  return value;
}

void VirtualCableRegisters::Write(uint16_t address, uint16_t value) {
  if (address == kLpt1Data || address == kLpt2Data) cable_->SetPcData(value & 0xFF);
  WaitOutAccess();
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
