// The far ends the screen benchmarks time against, each on the fake libusb
// the benchmark is linked with: a calculator with a link port behind the
// SilverLink (calculator/ScreenResponder answering every byte), and a
// calculator on its own USB port (the tests' DusbCalculator). Both the
// program's path and the calculator library's own call run through the same
// end, so the figures differ only by what each side does with it.
#pragma once

#include <memory>
#include <mutex>

#include "calculator/ScreenResponder.h"
#include "tests/support/CalculatorOnUsbPort.h"
#include "tests/support/DusbCalculator.h"
#include "tests/support/FakeUsbFarEnd.h"

namespace lumigrab {

// Stripes and a frame, so no two rows of a screen are alike.
inline Picture BenchStripes() {
  Picture picture;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if ((3 * x + y) % 11 < 4 || x == 0 || y == 0) picture.At(x, y) = 0x000000;
  return picture;
}

// A calculator of `model` behind a SilverLink.
class LinkPortEnd {
 public:
  explicit LinkPortEnd(CalculatorModel model) : device_(0xe001), responder_(model) {
    responder_.SetScreen(BenchStripes());
    device_.onWrite = [this](const std::vector<uint8_t>& bytes) {
      std::lock_guard<std::mutex> lock(mutex_);
      ++writes_;
      for (uint8_t byte : bytes) {
        const std::vector<uint8_t> answer = responder_.Take(byte);
        if (!answer.empty()) device_.Send(answer);
      }
    };
  }
  ~LinkPortEnd() { device_.onWrite = nullptr; }
  int ScreensAcknowledged() {
    std::lock_guard<std::mutex> lock(mutex_);
    return responder_.ScreensAcknowledged();
  }
  // What the calculator shows from the next request on.
  void SetScreen(const Picture& picture) {
    std::lock_guard<std::mutex> lock(mutex_);
    responder_.SetScreen(picture);
  }

  // USB transfers the PC wrote: each costs a round trip to the cable.
  int Writes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
  }

 private:
  FakeUsbFarEnd device_;
  std::mutex mutex_;
  ScreenResponder responder_;
  int writes_ = 0;
};

// A calculator on its own USB port.
using UsbPortEnd = CalculatorOnUsbPort<DusbCalculator>;

}  // namespace lumigrab
