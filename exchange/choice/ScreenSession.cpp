#include "exchange/choice/ScreenSession.h"

#include "exchange/choice/ExchangeChoice.h"

namespace lumigrab {

std::string ScreenSession::FetchScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait,
                                       Screen& screen, CalculatorModel& answered, const CutOff& cutOff) {
  Exchange* kept = used_ ? used_ : given_.get();
  std::unique_ptr<Exchange> chosen = kept ? nullptr : ExchangeFor(link);
  Exchange& exchange = kept ? *kept : *chosen;
  AnsweringModel who = {preferred_.model, preferred_.exactly};
  std::string error = exchange.AskForScreen(link, asked, wait, screen, who, cutOff);
  answeredExactly_ = error.empty() ? who.exactly : true;
  if (error.empty()) {
    answered = who.model;
    if (asked == CalculatorModel::kAuto) preferred_ = who;
    return error;
  }
  // A link that went away meanwhile is why, whatever the exchange ran into.
  if (const std::string lost = link.LostReason(); !lost.empty()) error = lost;
  return error;
}

}  // namespace lumigrab
