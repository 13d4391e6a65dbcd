#include "app/RestingStatus.h"

#include <string_view>

#include "link/Link.h"

namespace lumigrab {

namespace {

// The model an entry's text names, or nullptr ("TI-84 Plus family (USB)").
const CalculatorRow* EntryModel(std::string_view text) {
  constexpr std::string_view kUsbMark = " (USB)";
  if (!text.ends_with(kUsbMark)) return nullptr;
  text.remove_suffix(kUsbMark.size());
  // "#2" and on tell devices alike apart; the model is the same.
  if (const size_t number = text.rfind(" #"); number != std::string_view::npos) text = text.substr(0, number);
  for (const CalculatorRow& row : kCalculatorRows)
    if (row.model != CalculatorModel::kAuto && text == row.name) return &row;
  return nullptr;
}

}  // namespace

bool BringsGreyTransfers(Link& link) {
  // A calculator's own USB port carries its packets alone: the calculator
  // starts nothing there.
  return link.CalculatorPort() == nullptr;
}

std::string PressF5Text(const std::string& entryText, CalculatorModel model) {
  const CalculatorRow* row = EntryModel(entryText);
  if (!row && model != CalculatorModel::kAuto) row = &CalculatorRowOf(model);
  const std::string whose = row ? std::string("the ") + row->name + "'s" : std::string("the calculator's");
  return "Press F5 for " + whose + " screen";
}

}  // namespace lumigrab
