#include "link/direct/DirectLink.h"

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lumigrab {

namespace {

// As long as a byte cable looks for a transfer's first byte.
constexpr std::chrono::milliseconds kStartLook{100};

// The USB calculators' names joined for a text ("TI-84 Plus, ... or
// TI-Nspire"), each --model name once.
std::string UsbCalculatorNames() {
  std::vector<std::string> names;
  for (size_t i = 0; i < kUsbCalculatorRows.size(); ++i)
    if (i == 0 || std::string_view(kUsbCalculatorRows[i - 1].option) != kUsbCalculatorRows[i].option)
      names.push_back(kUsbCalculatorRows[i].name);
  std::string text;
  for (size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return text;
}

}  // namespace

DirectLink::DirectLink(std::unique_ptr<UsbCalculatorPort> port) : port_(std::move(port)) {}

bool DirectLink::WaitWhileIdle(std::chrono::milliseconds limit, const CutOff& cutOff) {
  if (!IsOpen()) return false;
  std::this_thread::sleep_for(cutOff.Within(limit));
  return true;
}

int DirectLink::Receive(const ByteWait& wait, const CutOff& cutOff) {
  if (wait.what == ByteWait::For::kTransferStart) std::this_thread::sleep_for(cutOff.Within(kStartLook));
  return -1;
}

std::string DirectLink::Name() const {
  const UsbCalculatorRow* row = port_->Calculator();
  return std::string(row ? row->name : "Calculator") + " (USB)";
}

std::string DirectLink::Describe() const {
  const UsbCalculatorRow* row = port_->Calculator();
  return std::string("the ") + (row ? row->name : "calculator") + " on USB";
}

std::string DirectLink::Send(const std::vector<uint8_t>&, const CutOff&) {
  return "a calculator's own USB port carries only the calculator library's protocol";
}

std::string DirectLink::AskForScreen(CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                                     CalculatorModel& answered, const CutOff&) {
  // The models of the link table and the USB rows meet by their --model name.
  const CalculatorRow& named = CalculatorRowOf(asked);
  if (asked != CalculatorModel::kAuto && !AnyUsbCalculatorNamedBy(named.option))
    return std::string("the ") + named.name + " has no USB port of its own; only the " + UsbCalculatorNames() +
           " have one. Use --model auto with --cable directlink, or a link cable for the " + named.name;
  const std::string problem = port_->Open();
  if (!problem.empty()) return problem;
  const UsbCalculatorRow& there = *port_->Calculator();
  if (asked != CalculatorModel::kAuto && !UsbCalculatorNamedBy(there, named.option))
    return std::string("the calculator on USB is a ") + there.name + ", not a " + named.name +
           "; use --model auto or --model " + there.option;
  const std::string fetched = port_->FetchScreen(wait, screen);
  if (!fetched.empty()) return fetched;
  // The model that answered, where the link table has it.
  const CalculatorRow* row = CalculatorNamed(port_->Calculator() ? port_->Calculator()->option : there.option);
  answered = row ? row->model : CalculatorModel::kAuto;
  return {};
}

}  // namespace lumigrab
