/*
 * Carries a calculator model from one run to the next through a name in the settings.
 */
#include "tools/capture/RememberedCalculator.h"

#include "settings/SettingsFile.h"

namespace lumigrab {

CalculatorModel AskRememberedFirst(ScreenSession& session) {
  const CalculatorRow* row = CalculatorNamed(LoadCalculatorName());
  const CalculatorModel remembered = row ? row->model : CalculatorModel::kAuto;
  session.PreferModel(remembered);
  return remembered;
}

void RememberAnswer(const ScreenSession& session, CalculatorModel remembered) {
  const CalculatorModel answered = session.PreferredModel();
  // A session still on kAuto leaves the stored name alone, and an unchanged model costs no write.
  if (answered != CalculatorModel::kAuto && answered != remembered)
    SaveCalculatorName(CalculatorRowOf(answered).option);
}

}  // namespace lumigrab
