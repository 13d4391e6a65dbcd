// The screen of a calculator of the newer USB protocol (the TI-84 Plus
// family, the CEs, the TI-89 Titanium) through the calculator library: its
// screen call, or, where that refuses the calculator, the screenshot
// parameter; and the product name by which such a calculator tells which of
// those sharing its USB id it is.
#pragma once

#include "link/direct/UsbCalculatorPort.h"
#include "protocol/Screen.h"

namespace lumigrab {

// The screen as it came, at its size and format; 0 or the library's error.
int ReceiveDusbScreen(UsbCalculatorPort& port, Screen& screen);

// The row the calculator's own product name names, where it is another of
// row's protocol; row where it does not say (and always for a Titanium,
// which has no such parameter).
const UsbCalculatorRow* DusbCalculatorNamed(UsbCalculatorPort& port, const UsbCalculatorRow& row);

}  // namespace lumigrab
