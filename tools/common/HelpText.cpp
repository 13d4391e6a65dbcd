/*
 * Builds text for the tools' help. One part wraps words beside an option. Both model lists share a
 * joining helper and differ in which table rows they take and how each is shown.
 */
#include "tools/common/HelpText.h"

#include <sstream>
#include <vector>

#include "protocol/Calculators.h"

namespace lumigrab {

namespace {

// "a, b or c": every row of the calculator table that `take` takes as entry shows it.
template <class Take, class Entry>
std::string ModelList(Take take, Entry entry) {
  std::vector<const CalculatorRow*> rows;
  for (const CalculatorRow& row : kCalculatorRows)
    if (take(row)) rows.push_back(&row);
  std::string list;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Needs the final count, so the rows are gathered first: two give "a or b", three "a, b or c".
    if (i > 0) list += i + 1 == rows.size() ? " or " : ", ";
    list += entry(*rows[i]);
  }
  return list;
}

}  // namespace

std::string HelpEntry(const std::string& lead, const std::string& text, size_t column) {
  const std::string indent(column, ' ');
  // At column 10 a lead of 8 is padded with two spaces; one of 9 gets its own line.
  std::string entry = lead.size() + 2 <= column ? lead + indent.substr(lead.size()) : lead + "\n" + indent;
  size_t lineLength = column;
  bool lineEmpty = true;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    // The 1 is the joining space; a word wider than the line stays whole and overruns.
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
  return ModelList([](const CalculatorRow&) { return true; },
                   [](const CalculatorRow& row) { return std::string(row.option); });
}

std::string ModelChoices(const std::string& autoNote, bool linkPortOnly) {
  const auto take = [linkPortOnly](const CalculatorRow& row) {
    return !linkPortOnly || row.model == CalculatorModel::kAuto || OnLinkPort(row);
  };
  return ModelList(take, [&](const CalculatorRow& row) {
    // A null help becomes an empty note, which also drops the parentheses.
    const std::string note = row.model == CalculatorModel::kAuto ? autoNote : row.help ? row.help : "";
    return row.option + (note.empty() ? "" : " (" + note + ")");
  });
}

}  // namespace lumigrab
