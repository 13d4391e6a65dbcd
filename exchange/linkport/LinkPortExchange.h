// The link port's exchange (the 68k and Z80 calculators, with the TI-84 Plus
// C Silver Edition's colour code) as an Exchange: the screen request's
// packets of ScreenPackets.h over a link that moves bytes.
#pragma once

#include "exchange/Exchange.h"

namespace lumigrab {

class LinkPortExchange : public Exchange {
 public:
  std::string AskForScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                           AnsweringModel& answered, const CutOff& cutOff) override;
};

}  // namespace lumigrab
