#include "link/direct/DirectLink.h"

#include <thread>
#include <utility>

namespace lumigrab {

DirectLink::DirectLink(std::unique_ptr<TitaniumPort> port) : port_(std::move(port)) {}

bool DirectLink::WaitWhileIdle(std::chrono::milliseconds limit, const CutOff& cutOff) {
  if (!Usable()) return false;
  std::this_thread::sleep_for(cutOff.Within(limit));
  return true;
}

std::string DirectLink::Send(const std::vector<uint8_t>&, const CutOff&) {
  return "the TI-89 Titanium's own port carries only the calculator library's protocol";
}

std::string DirectLink::AskForScreen(CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                                     CalculatorModel& answered, const CutOff&) {
  if (asked != CalculatorModel::kAuto && asked != CalculatorModel::kTi89Titanium)
    return std::string("only a TI-89 Titanium has its own USB port, not a ") + CalculatorRowOf(asked).name +
           "; use --model auto or --model ti89t with --cable directlink";
  const std::string problem = port_->FetchScreen(wait, screen);
  if (problem.empty()) answered = CalculatorModel::kTi89Titanium;
  return problem;
}

}  // namespace lumigrab
