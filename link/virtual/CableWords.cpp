// The cable file's 32-bit words beside the line word: the transfer counter
// and the two ends' running words (their layout is in VirtualCable.h).
#include <sched.h>

#include <atomic>
#include <chrono>

#include "link/virtual/VirtualCable.h"

namespace lumigrab {

namespace {

uint32_t Microseconds(std::chrono::steady_clock::time_point now) {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch());
  const auto word = static_cast<uint32_t>(micros.count());
  return word == 0 ? 1 : word;
}

}  // namespace

std::atomic_ref<uint32_t> VirtualCable::SharedWord(size_t offset) const {
  static_assert(kCableTransferOffset % alignof(uint32_t) == 0 &&
                    kCablePcRunningOffset % alignof(uint32_t) == 0 &&
                    kCableCalculatorRunningOffset % alignof(uint32_t) == 0 &&
                    kCablePcProcessorOffset % alignof(uint32_t) == 0 &&
                    std::atomic_ref<uint32_t>::is_always_lock_free,
                "shared with the other process");
  return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(bytes_ + offset));
}

std::atomic_ref<uint32_t> VirtualCable::RunningWordOf(Side side) const {
  const bool pc = (end_ == CableEnd::kPc) == (side == Side::kOwn);
  return SharedWord(pc ? kCablePcRunningOffset : kCableCalculatorRunningOffset);
}

uint32_t VirtualCable::Transfer() const { return SharedWord(kCableTransferOffset).load(); }

void VirtualCable::StartTransfer() {
  SharedWord(kCableTransferOffset).fetch_add(1);
  // Landed in the stand-in bytes: they keep reading as a fresh cable.
  if (guard_->Lost()) SharedWord(kCableTransferOffset).store(0);
}

void VirtualCable::SayRunning(std::chrono::steady_clock::time_point now) const {
  if (end_ == CableEnd::kOnlooker || guard_->Lost()) return;
  const uint32_t word = Microseconds(now);
  if (word == said_) return;
  said_ = word;
  RunningWordOf(Side::kOwn).store(word, std::memory_order_relaxed);
  if (end_ != CableEnd::kPc) return;
  // Cheap (the kernel keeps it in memory shared with the process), and
  // written only when it changed.
  const int processor = sched_getcpu();
  const uint32_t processorWord = processor < 0 ? 0 : static_cast<uint32_t>(processor) + 1;
  if (processorWord == processorSaid_) return;
  processorSaid_ = processorWord;
  SharedWord(kCablePcProcessorOffset).store(processorWord, std::memory_order_relaxed);
}

int VirtualCable::PcProcessor() const {
  const uint32_t word = SharedWord(kCablePcProcessorOffset).load(std::memory_order_relaxed);
  return word == 0 ? -1 : static_cast<int>(word - 1);
}

void VirtualCable::SayAsleep() const {
  if (end_ == CableEnd::kOnlooker || guard_->Lost()) return;
  said_ = 0;
  RunningWordOf(Side::kOwn).store(0);
}

bool VirtualCable::OtherRunning(std::chrono::steady_clock::time_point now) const {
  if (end_ == CableEnd::kOnlooker) return false;
  const uint32_t other = RunningWordOf(Side::kOther).load(std::memory_order_relaxed);
  if (other == 0) return false;
  // Either way round: the other end may have read the clock a moment after
  // this one did. Modulo 2^32, so a word left by an end long gone reads fresh
  // at most for kRunningFresh once in 71 minutes, and never for longer.
  const auto age = static_cast<int32_t>(Microseconds(now) - other);
  return age < kRunningFresh.count() && age > -kRunningFresh.count();
}

}  // namespace lumigrab
