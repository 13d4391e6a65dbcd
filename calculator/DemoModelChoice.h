// The model the demo calculator plays, chosen on one thread (the window's
// Demo menu) and read on the one its link runs on, so that the next screen
// request is answered as the model chosen last.
#pragma once

#include <atomic>

#include "protocol/Calculators.h"

namespace lumigrab {

class DemoModelChoice {
 public:
  explicit DemoModelChoice(CalculatorModel model = CalculatorModel::kTi92) : model_(model) {}

  void Set(CalculatorModel model) { model_.store(model); }
  CalculatorModel Get() const { return model_.load(); }

 private:
  std::atomic<CalculatorModel> model_;
};

}  // namespace lumigrab
