// The calculator lumigrab-capture asks first on auto: the one that answered
// last, kept in the settings file the window shares (settings/SettingsFile.h),
// so a calculator that ignores the other models' addresses is not searched
// for again at each start.
#pragma once

#include "link/Link.h"

namespace lumigrab {

// Has link ask the remembered calculator first; the model remembered, kAuto for none.
CalculatorModel AskRememberedFirst(Link& link);
// Remembers the calculator that answered last on link when it is another than
// `remembered`. A settings file that cannot be written only goes without.
void RememberAnswer(const Link& link, CalculatorModel remembered);

}  // namespace lumigrab
