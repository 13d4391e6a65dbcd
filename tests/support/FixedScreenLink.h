// A link that hands out one screen, as a calculator with a protocol of its
// own would: for the tests of screens of every size and kind. Its requests
// run in its own session, through an exchange that answers with that screen.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exchange/choice/ScreenSession.h"
#include "link/Link.h"

namespace lumigrab {

class FixedScreenExchange : public Exchange {
 public:
  explicit FixedScreenExchange(Screen screen) : screen_(std::move(screen)) {}
  std::string AskForScreen(Link&, CalculatorModel asked, std::chrono::milliseconds, Screen& screen,
                           AnsweringModel& answered, const CutOff&) override {
    screen = screen_;
    answered = {asked, true};
    return {};
  }

 private:
  Screen screen_;
};

class FixedScreenLink : public Link {
 public:
  explicit FixedScreenLink(Screen screen) : session(std::make_unique<FixedScreenExchange>(std::move(screen))) {
    Open();
  }

  ScreenSession session;

 protected:
  std::string Connect() override { return {}; }
  int Receive(const ByteWait&, const CutOff&) override { return -1; }
  std::string Send(const std::vector<uint8_t>&, const CutOff&) override {
    return "this link only fetches screens";
  }
};

}  // namespace lumigrab
