// Something that fetches the calculator's screen buffer on request: the link
// protocol's exchange over a byte link, or a calculator library that runs its
// own protocol (the TI-89 Titanium's USB port).
#pragma once

#include <chrono>
#include <string>

#include "protocol/Calculators.h"
#include "protocol/Screen.h"

class ScreenSource {
 public:
  virtual ~ScreenSource() = default;

  // Asks the calculator of model `asked` (kAuto: whichever answers) for its
  // screen and leaves it in screen. `answered` is set to the model that
  // answered. wait is how long the calculator may take to start each answer.
  // Returns an empty text on success, otherwise why not, in words for the
  // user; screen is then unspecified.
  virtual std::string FetchScreen(CalculatorModel asked, std::chrono::milliseconds wait,
                                  Screen& screen, CalculatorModel& answered) = 0;
};
