// The demo's screen requests: a model with a link port answers over the link
// port's packets, as on a real cable, from the demo calculator behind the
// link; one that gives its screen only through its own USB port (a TI-84
// Plus CE, a TI-Nspire) answers as that port does, with the whole screen at
// its own size and in its own kind, since no packet of the link port can
// carry it.
#pragma once

#include <memory>

#include "calculator/DemoModelChoice.h"
#include "exchange/linkport/LinkPortExchange.h"

namespace lumigrab {

class DemoExchange : public Exchange {
 public:
  // played, where given, says the model the demo plays from each request on
  // (the window's Demo menu sets it); otherwise it plays model throughout.
  DemoExchange(CalculatorModel model, std::shared_ptr<const DemoModelChoice> played)
      : model_(model), played_(std::move(played)) {}

  std::string AskForScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                           AnsweringModel& answered, const CutOff& cutOff) override;

 private:
  CalculatorModel model_;
  std::shared_ptr<const DemoModelChoice> played_;
  LinkPortExchange linkPort_;
};

}  // namespace lumigrab
