#include "tools/capture/RememberedCalculator.h"

#include "settings/SettingsFile.h"

namespace lumigrab {

CalculatorModel AskRememberedFirst(Link& link) {
  const CalculatorRow* row = CalculatorNamed(LoadCalculatorName());
  const CalculatorModel remembered = row ? row->model : CalculatorModel::kAuto;
  link.PreferModel(remembered);
  return remembered;
}

void RememberAnswer(const Link& link, CalculatorModel remembered) {
  const CalculatorModel answered = link.PreferredModel();
  if (answered != CalculatorModel::kAuto && answered != remembered)
    SaveCalculatorName(CalculatorRowOf(answered).option);
}

}  // namespace lumigrab
