// A calculator of the newer protocol on its own USB port, behind the fake
// libusb, whose answers can be held back: while held, what it sends goes
// out one USB packet at a time, a tenth of a second apart, so that a frame
// lasts for as long as the test holds it, yet no read of the PC's ever waits
// long enough to give up; released, the rest goes at once. A hold ends by
// itself after kLongestHold, so that a broken run still ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/DusbCalculator.h"
#include "tests/support/FakeUsbFarEnd.h"
#include "tests/support/UsbCalculatorEnds.h"

namespace lumigrab {

class SlowCalculatorOnUsb {
 public:
  static constexpr std::chrono::seconds kLongestHold{240};

  explicit SlowCalculatorOnUsb(const UsbCalculatorEnd& end)
      : device_(end.identity), calculator_(DusbParameters(end), FakeUsbFarEnd::kPacketSize) {
    device_.onWrite = [this](const std::vector<uint8_t>& bytes) {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& packet : calculator_.FromPc(bytes)) pending_.push_back(std::move(packet));
      changed_.notify_all();
    };
    feeder_ = std::thread([this] { Feed(); });
  }
  ~SlowCalculatorOnUsb() {
    device_.onWrite = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    feeder_.join();
  }
  SlowCalculatorOnUsb(const SlowCalculatorOnUsb&) = delete;
  SlowCalculatorOnUsb& operator=(const SlowCalculatorOnUsb&) = delete;

  void Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    heldUntil_ = std::chrono::steady_clock::now() + kLongestHold;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    heldUntil_ = {};
    changed_.notify_all();
  }
  int ScreensSent() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calculator_.ScreensSent();
  }
  // Changes the calculator between transfers (change(calculator)).
  template <class Change>
  void Set(Change change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(calculator_);
  }
  FakeUsbFarEnd& Device() { return device_; }

 private:
  bool Held() const { return std::chrono::steady_clock::now() < heldUntil_; }

  void Feed() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
      changed_.wait(lock, [&] { return stopping_ || !pending_.empty(); });
      if (stopping_) return;
      const bool held = Held();
      device_.SendPacket(std::move(pending_.front()));
      pending_.pop_front();
      // The pace of a held frame; a release or the end cuts it short.
      if (held) changed_.wait_for(lock, std::chrono::milliseconds(100), [&] { return stopping_ || !Held(); });
    }
  }

  FakeUsbFarEnd device_;
  std::mutex mutex_;
  std::condition_variable changed_;
  DusbCalculator calculator_;
  std::deque<std::vector<uint8_t>> pending_;
  std::chrono::steady_clock::time_point heldUntil_{};
  bool stopping_ = false;
  std::thread feeder_;
};

}  // namespace lumigrab
