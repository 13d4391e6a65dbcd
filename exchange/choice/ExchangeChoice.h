// Which exchange speaks over a link, chosen by what the link carries rather
// than by its type: the link port's packets over a link that moves bytes;
// over a calculator's own USB port, the USB port's, which speaks the
// Nspire's or the newer USB protocol as the calculator found there does. And the USB port that asks the
// calculator itself which of those sharing its USB id it is.
#pragma once

#include <memory>

#include "exchange/Exchange.h"
#include "link/direct/UsbCalculatorPort.h"

namespace lumigrab {

// The exchange for link.
std::unique_ptr<Exchange> ExchangeFor(Link& link);

// Which calculator the one on port is, by its own answers (a UsbIdentifier).
const UsbCalculatorRow* IdentifyUsbCalculator(UsbCalculatorPort& port, const UsbCalculatorRow& row);

// The calculator at place on USB, identified so by its answers.
std::unique_ptr<UsbCalculatorPort> IdentifyingUsbPort(UsbPaths usbPaths = SystemUsbPaths(), UsbPlace place = {});

}  // namespace lumigrab
