#include "calculator/DemoExchange.h"

#include <thread>

#include "calculator/SampleScreens.h"

namespace lumigrab {

namespace {

// About how long a calculator's own USB port takes to hand over its screen,
// so that a live view on the demo keeps a real one's pace rather than
// spinning.
constexpr std::chrono::milliseconds kOwnPortScreenTime{100};

}  // namespace

std::string DemoExchange::AskForScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait,
                                       Screen& screen, AnsweringModel& answered, const CutOff& cutOff) {
  const CalculatorRow& there = CalculatorRowOf(played_ ? played_->Get() : model_);
  if (OnLinkPort(there)) return linkPort_.AskForScreen(link, asked, wait, screen, answered, cutOff);
  std::this_thread::sleep_for(cutOff.Within(kOwnPortScreenTime));
  if (cutOff.Reached()) return "the request was cut off before the screen was asked for";
  if (asked != CalculatorModel::kAuto && asked != there.model)
    return std::string("the demo calculator is a ") + there.name + ", not a " + CalculatorRowOf(asked).name +
           "; use --model auto or --model " + there.option;
  screen = ModelSampleScreen(there);
  answered = {there.model, true};
  return {};
}

}  // namespace lumigrab
