// A calculator on its own USB port that is slow to answer: like
// CalculatorOnUsbPort, but what it answers to each transfer the PC writes
// goes out only after the pause pace(transfer) chooses, in the order it was
// answered, from a thread of its own (a calculator busy with one answer
// sends nothing of the next before it). The test waits for what it checks
// through Wait(), never for a time.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/FakeUsbFarEnd.h"

namespace lumigrab {

template <class Calculator>
class PacedUsbCalculator {
 public:
  using Clock = std::chrono::steady_clock;
  using Pace = std::function<std::chrono::milliseconds(const std::vector<uint8_t>& transfer)>;

  template <class... Arguments>
  PacedUsbCalculator(const FakeUsbIdentity& identity, Pace pace, Arguments&&... arguments)
      : device_(identity), pace_(std::move(pace)),
        calculator_(std::forward<Arguments>(arguments)..., FakeUsbFarEnd::kPacketSize) {
    device_.onWrite = [this](const std::vector<uint8_t>& bytes) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++transfers_;
      answers_.push_back({Clock::now() + pace_(bytes), calculator_.FromPc(bytes)});
      changed_.notify_all();
    };
    sender_ = std::thread([this] { SendLoop(); });
  }
  ~PacedUsbCalculator() {
    device_.onWrite = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    sender_.join();
  }
  PacedUsbCalculator(const PacedUsbCalculator&) = delete;
  PacedUsbCalculator& operator=(const PacedUsbCalculator&) = delete;

  // Waits until done(calculator) holds, at most guard (which only keeps a
  // broken test from hanging); whether it came to hold.
  bool Wait(const std::function<bool(Calculator&)>& done, std::chrono::seconds guard = std::chrono::seconds(120)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, guard, [&] { return done(calculator_); });
  }
  int ScreensSent() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calculator_.ScreensSent();
  }
  std::string Fault() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calculator_.Fault();
  }
  FakeUsbFarEnd& Device() { return device_; }

 private:
  struct Answer {
    Clock::time_point due;
    std::vector<std::vector<uint8_t>> packets;
  };

  void SendLoop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stopping_ || !answers_.empty(); });
      if (stopping_) return;
      const Clock::time_point due = answers_.front().due;
      if (changed_.wait_until(lock, due, [this] { return stopping_; })) return;
      for (auto& packet : answers_.front().packets) device_.SendPacket(std::move(packet));
      answers_.pop_front();
      changed_.notify_all();
    }
  }

  FakeUsbFarEnd device_;
  Pace pace_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Calculator calculator_;
  std::deque<Answer> answers_;
  int transfers_ = 0;
  bool stopping_ = false;
  std::thread sender_;
};

}  // namespace lumigrab
