// The classic TI-Nspire's part in the USB port's exchange
// (exchange/usb/UsbExchange.h): its screen, spoken here over the port's raw
// transfers (NspireScreen.h), and what its answers tell of which Nspire it is.
#pragma once

#include "exchange/usb/UsbPortRequest.h"
#include "link/direct/UsbCalculatorPort.h"

namespace lumigrab {

// Receives an Nspire's screen, and makes the port's calculator the Nspire
// whose screen came (the classic's greys or the CX's colours).
int ReceiveNspireScreenOf(UsbCalculatorPort& port, Screen& screen, std::chrono::milliseconds wait,
                          const CutOff& cutOff);

// The Nspire row whose screen the calculator tells; row where it does not
// say, or is no Nspire.
const UsbCalculatorRow* NspireOfScreen(UsbCalculatorPort& port, const UsbCalculatorRow& row);

}  // namespace lumigrab
