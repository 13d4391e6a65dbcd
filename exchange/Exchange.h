// An exchange speaks one calculator family's protocol over a link: it asks
// for the screen and says which model answered. The families are the
// folders below this one: the link port's packets (exchange/linkport/), the
// USB port's through the calculator library (exchange/usb/), the classic
// TI-Nspire's screenshot, which the USB port's exchange speaks for an Nspire
// (exchange/nspire/); exchange/choice/ picks the exchange a link carries.
#pragma once

#include <chrono>
#include <string>

#include "link/CutOff.h"
#include "link/Link.h"
#include "protocol/Calculators.h"
#include "protocol/Screen.h"

namespace lumigrab {

// A model as auto knows it: on the way into a request the one it asks first
// (the settings' at the start, then each that answered auto), on the way
// out the one that answered. `exactly`: it is known to be that very model,
// not only one with its ids, which some models share (a TI-92 Plus or
// Voyage 200).
struct AnsweringModel {
  CalculatorModel model = CalculatorModel::kAuto;
  bool exactly = false;
};

class Exchange {
 public:
  virtual ~Exchange() = default;

  // Asks the calculator of model `asked` (kAuto: whichever answers, asking
  // answered.model first) for its screen and leaves it in screen; answered
  // becomes the model that answered. wait is how long the calculator may
  // take to start each answer; cutOff is looked at before every packet, so
  // a stop or a deadline ends the exchange within one packet's wait. Empty
  // on success, otherwise why not, in words for the user; screen is then
  // unspecified. After a failure the exchange leaves the link as a new one
  // would find it: what the calculator still sends is thrown away and what
  // was opened is closed.
  virtual std::string AskForScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait,
                                   Screen& screen, AnsweringModel& answered, const CutOff& cutOff) = 0;
};

}  // namespace lumigrab
