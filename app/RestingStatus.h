// What the status bar says while nothing happens: on a link that never
// starts a transfer itself (a calculator's own USB port) the key that asks
// for the screen, elsewhere the wait for a grey transfer, whose tool tip
// then names that key.
#pragma once

#include <string>

#include "protocol/Calculators.h"

namespace lumigrab {

class Link;

// The tool tip's addition where a grey transfer can come.
inline const std::string kRequestHint = "Press F5 to ask the calculator for its screen.";

// Whether a grey transfer can come over link: false only where it is known
// that its lines never change (it has none to read and yet can sleep on
// them). Looks at the link, so never while a request runs on it.
bool BringsGreyTransfers(Link& link);

// "Press F5 for the TI-84 Plus CE's screen": the model the port list's entry
// names ("TI-84 Plus CE (USB)", "TI-84 Plus CE #2 (USB)"), else `model`
// unless auto, else "the calculator's".
std::string PressF5Text(const std::string& entryText, CalculatorModel model);

}  // namespace lumigrab
