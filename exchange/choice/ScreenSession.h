// One caller's screen requests (the window's, a tool's): each over the
// exchange its link carries, or one given for every link, and auto's memory
// of the calculator that answered, asked first the next time. The window
// and the tools own one and hand it to each request.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "exchange/Exchange.h"

namespace lumigrab {

class ScreenSession {
 public:
  ScreenSession() = default;
  // Every request speaks through exchange, whatever the link carries.
  explicit ScreenSession(std::unique_ptr<Exchange> exchange) : given_(std::move(exchange)) {}
  // From now on every request speaks through exchange, which the caller
  // keeps alive meanwhile; nullptr returns to the session's own choice.
  void UseExchange(Exchange* exchange) { used_ = exchange; }

  // Asks the calculator of model `asked` over link for its screen (see
  // Exchange::AskForScreen); `answered` becomes the model that answered, and
  // an answer to auto is remembered. Empty on success, otherwise why not:
  // the link's own loss when it went away meanwhile, whatever the exchange
  // ran into.
  std::string FetchScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                          CalculatorModel& answered, const CutOff& cutOff = {});

  // The model auto asks first: the one the settings remember at the start,
  // then each that answered auto. kAuto for none. `exactly`: it is known to
  // be that very model, not only one with its ids.
  void PreferModel(CalculatorModel model, bool exactly = false) { preferred_ = {model, exactly}; }
  CalculatorModel PreferredModel() const { return preferred_.model; }
  // Whether the last screen fetched named its model exactly; false where only
  // the ids were seen, which some models share (a TI-92 Plus or Voyage 200).
  bool AnsweredExactly() const { return answeredExactly_; }

 private:
  std::unique_ptr<Exchange> given_;
  Exchange* used_ = nullptr;
  AnsweringModel preferred_;
  bool answeredExactly_ = true;
};

}  // namespace lumigrab
