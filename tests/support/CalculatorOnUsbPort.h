// A far end that plays a calculator on its own USB port, behind the fake
// libusb: each transfer the PC writes goes to the calculator, and the USB
// packets it answers with come back. One lock keeps the fake's thread and
// the test apart. Calculator is any far end with FromPc(bytes) returning
// its packets, ScreensSent() and Fault() (DusbCalculator, NspireCalculator).
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FakeUsbFarEnd.h"

namespace lumigrab {

template <class Calculator>
class CalculatorOnUsbPort {
 public:
  // The calculator is made from arguments and the fake's USB packet size.
  template <class... Arguments>
  explicit CalculatorOnUsbPort(const FakeUsbIdentity& identity, Arguments&&... arguments)
      : device_(identity), calculator_(std::forward<Arguments>(arguments)..., FakeUsbFarEnd::kPacketSize) {
    device_.onWrite = [this](const std::vector<uint8_t>& bytes) {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const auto& packet : calculator_.FromPc(bytes)) device_.SendPacket(packet);
    };
  }
  ~CalculatorOnUsbPort() { device_.onWrite = nullptr; }
  CalculatorOnUsbPort(const CalculatorOnUsbPort&) = delete;
  CalculatorOnUsbPort& operator=(const CalculatorOnUsbPort&) = delete;

  // Changes the calculator between transfers (change(calculator)).
  template <class Change>
  void Set(Change change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(calculator_);
  }
  // The USB device it is on: to pull it out and plug it back in, and to
  // learn where it is.
  FakeUsbFarEnd& Device() { return device_; }

  int ScreensSent() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calculator_.ScreensSent();
  }
  // What the PC sent that the calculator could not take; empty while all was well.
  std::string Fault() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calculator_.Fault();
  }

 private:
  FakeUsbFarEnd device_;
  std::mutex mutex_;
  Calculator calculator_;
};

}  // namespace lumigrab
