// A link that hands out one screen, as a calculator library with a protocol
// of its own would: for the tests of screens of every size and kind.
#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "link/Link.h"

namespace lumigrab {

class FixedScreenLink : public Link {
 public:
  explicit FixedScreenLink(Screen screen) : screen_(std::move(screen)) { Open(); }

 protected:
  std::string Connect() override { return {}; }
  int Receive(const ByteWait&, const CutOff&) override { return -1; }
  std::string Send(const std::vector<uint8_t>&, const CutOff&) override {
    return "this link only fetches screens";
  }
  std::string AskForScreen(CalculatorModel asked, std::chrono::milliseconds, Screen& screen,
                           CalculatorModel& answered, const CutOff&) override {
    screen = screen_;
    answered = asked;
    return {};
  }

 private:
  Screen screen_;
};

}  // namespace lumigrab
