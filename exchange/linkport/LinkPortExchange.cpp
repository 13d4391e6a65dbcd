#include "exchange/linkport/LinkPortExchange.h"

#include "exchange/linkport/ScreenPackets.h"

namespace lumigrab {

std::string LinkPortExchange::AskForScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait,
                                           Screen& screen, AnsweringModel& answered, const CutOff& cutOff) {
  CalculatorModel who = asked;
  bool exactly = answered.exactly;
  std::string error = ExchangeScreen(link, asked, wait, screen, who, cutOff, answered.model, &exactly);
  answered = {who, exactly};
  return error;
}

}  // namespace lumigrab
