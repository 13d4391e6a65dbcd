// The exchange of a calculator on its own USB port: the newer USB
// protocol's (the TI-84 Plus family, the CEs, the TI-89 Titanium) through
// the calculator library's calls over the port the link hands it, or, for
// a calculator of another protocol found there, the receiver given for it
// (the TI-Nspire's, exchange/nspire/NspireExchange.h).
#pragma once

#include <utility>

#include "exchange/Exchange.h"
#include "exchange/usb/UsbPortRequest.h"

namespace lumigrab {

class UsbExchange : public Exchange {
 public:
  explicit UsbExchange(UsbScreenReceiver nspire = {}) : nspire_(std::move(nspire)) {}

  // The library's calls run whole once begun: cutOff is looked at before.
  std::string AskForScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                           AnsweringModel& answered, const CutOff& cutOff) override;

 private:
  UsbScreenReceiver nspire_;
};

}  // namespace lumigrab
