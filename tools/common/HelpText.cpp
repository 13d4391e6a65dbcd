#include "tools/common/HelpText.h"

#include <sstream>

#include "protocol/Calculators.h"

namespace lumigrab {

namespace {

// "a, b or c": every row of the calculator table as entry shows it.
template <class Entry>
std::string ModelList(Entry entry) {
  std::string list;
  for (size_t i = 0; i < kCalculatorRows.size(); ++i) {
    if (i > 0) list += i + 1 == kCalculatorRows.size() ? " or " : ", ";
    list += entry(kCalculatorRows[i]);
  }
  return list;
}

}  // namespace

std::string HelpEntry(const std::string& lead, const std::string& text, size_t column) {
  const std::string indent(column, ' ');
  std::string entry = lead.size() + 2 <= column ? lead + indent.substr(lead.size()) : lead + "\n" + indent;
  size_t lineLength = column;
  bool lineEmpty = true;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    if (!lineEmpty && lineLength + 1 + word.size() > kHelpWidth) {
      entry += "\n" + indent;
      lineLength = column;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      entry += ' ';
      ++lineLength;
    }
    entry += word;
    lineLength += word.size();
    lineEmpty = false;
  }
  return entry + "\n";
}

std::string ModelNames() {
  return ModelList([](const CalculatorRow& row) { return std::string(row.option); });
}

std::string ModelChoices(const std::string& autoNote) {
  return ModelList([&](const CalculatorRow& row) {
    const std::string note = row.model == CalculatorModel::kAuto ? autoNote : row.help ? row.help : "";
    return row.option + (note.empty() ? "" : " (" + note + ")");
  });
}

}  // namespace lumigrab
