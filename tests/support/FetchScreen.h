// A screen request through the exchange a link carries, in a session of
// its own that remembers nothing from before: what one request alone does.
#pragma once

#include <chrono>
#include <string>

#include "exchange/choice/ScreenSession.h"

namespace lumigrab {

inline std::string FetchScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                               CalculatorModel& answered, const CutOff& cutOff = {}) {
  ScreenSession session;
  return session.FetchScreen(link, asked, wait, screen, answered, cutOff);
}

}  // namespace lumigrab
