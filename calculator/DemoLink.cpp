#include "calculator/DemoLink.h"

#include <thread>
#include <utility>

#include "calculator/SampleScreens.h"

namespace lumigrab {

std::unique_ptr<DemoLink> DemoLink::Make(std::vector<DemoPicture> pictures, DemoCalculator::Options options,
                                         std::shared_ptr<const DemoModelChoice> played) {
  auto calculator = std::make_unique<DemoCalculator>(std::move(pictures), std::move(options));
  DemoCalculator& registers = *calculator;
  return std::unique_ptr<DemoLink>(new DemoLink(registers, std::move(calculator), std::move(played)));
}

namespace {

// How long the PC waits for each step of the demo calculator in an exchange.
// The calculator moves only when the PC looks at the lines, in this same
// thread, so it is always in time unless the process was held up between two
// looks; a real cable's patience would then give up on a calculator that
// did nothing wrong (on a busy machine, under the sanitizers).
constexpr std::chrono::milliseconds kDemoPcPatience = std::chrono::minutes(1);

// About how long a calculator's own USB port takes to hand over its screen,
// so that a live view on the demo keeps a real one's pace rather than
// spinning.
constexpr std::chrono::milliseconds kOwnPortScreenTime{100};

}  // namespace

DemoLink::DemoLink(DemoCalculator& calculator, std::unique_ptr<DemoCalculator>&& owned,
                   std::shared_ptr<const DemoModelChoice> played)
    : HandshakeLink(std::move(owned), kDemoPcPatience), calculator_(calculator), played_(std::move(played)) {}

std::string DemoLink::AskForScreen(CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                                   CalculatorModel& answered, const CutOff& cutOff) {
  // Taken up between exchanges, on the thread that runs them.
  if (played_ && played_->Get() != calculator_.Played()) calculator_.PlayAs(played_->Get());
  if (!OnLinkPort(CalculatorRowOf(calculator_.Played()))) {
    std::this_thread::sleep_for(cutOff.Within(kOwnPortScreenTime));
    return AnswerAsOwnPort(asked, screen, answered);
  }
  return HandshakeLink::AskForScreen(asked, wait, screen, answered, cutOff);
}

std::string DemoLink::AnswerAsOwnPort(CalculatorModel asked, Screen& screen, CalculatorModel& answered) const {
  const CalculatorRow& there = CalculatorRowOf(calculator_.Played());
  if (asked != CalculatorModel::kAuto && asked != there.model)
    return std::string("the demo calculator is a ") + there.name + ", not a " + CalculatorRowOf(asked).name +
           "; use --model auto or --model " + there.option;
  screen = ModelSampleScreen(there);
  answered = there.model;
  return {};
}

}  // namespace lumigrab
