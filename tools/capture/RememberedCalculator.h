// The calculator lumigrab-capture asks first on auto: the one that answered
// last, kept in the settings file the window shares (settings/SettingsFile.h),
// so a calculator that ignores the other models' addresses is not searched
// for again at each start.
#pragma once

#include "exchange/choice/ScreenSession.h"

namespace lumigrab {

// Has session ask the remembered calculator first; the model remembered, kAuto for none.
CalculatorModel AskRememberedFirst(ScreenSession& session);
// Remembers the calculator that answered last in session when it is another
// than `remembered`. A settings file that cannot be written only goes without.
void RememberAnswer(const ScreenSession& session, CalculatorModel remembered);

}  // namespace lumigrab
