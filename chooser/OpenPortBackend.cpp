#include "chooser/OpenPortBackend.h"

#include "calculator/DemoCalculator.h"
#include "calculator/SampleScreens.h"

std::unique_ptr<PortBackend> OpenPortBackend(const BackendChoice& choice, std::string& error) {
  error.clear();
  // The demo is the one link whose calculator is ours to make: it is made as
  // the model asked for.
  if (choice.kind == LinkKind::kDemo && choice.model != CalculatorModel::kAuto) {
    DemoCalculator::Options options;
    options.model = choice.model;
    return std::make_unique<DemoCalculator>(SampleScreens(), options);
  }
  return RowOf(choice.kind).open(choice, error);
}
