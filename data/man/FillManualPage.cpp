// Fills a manual page's template with the lists the programs' own tables
// hold, so that a cable or a model added to a table shows in the pages too:
// a line "@CABLES@" becomes the cables --cable takes (an indented list, one
// entry a row of the link table), a line "@MODELS@" the names --model takes
// (one of the calculator table's rows each), what follows the marker ending
// the list ("@MODELS@." ends it with a full stop), and a line
// "@USB_CALCULATORS@" the USB ids of the calculators' own ports, each with
// the models that show themselves with it.
// Usage: FillManualPage TEMPLATE OUTPUT
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "chooser/LinkOption.h"
#include "link/direct/UsbCalculators.h"
#include "protocol/Calculators.h"

namespace lumigrab {

namespace {

constexpr size_t kLineWidth = 78;

// text as roff prints it: a hyphen as such, a backslash as itself.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '-') escaped += "\\-";
    else if (c == '\\') escaped += "\\e";
    else escaped += c;
  }
  return escaped;
}

// A word of a row's text, escaped, a device or a device's form in italics
// (the punctuation around it left upright).
std::string Word(const std::string& word, const std::string& deviceForm) {
  const size_t start = word.find_first_not_of("(");
  const size_t end = word.find_last_not_of(",;.)") + 1;
  if (start == std::string::npos || end <= start) return Escaped(word);
  const std::string core = word.substr(start, end - start);
  if (core != deviceForm && core.rfind("/dev/", 0) != 0) return Escaped(word);
  return Escaped(word.substr(0, start)) + "\\fI" + Escaped(core) + "\\fR" + Escaped(word.substr(end));
}

// A row's plain text as roff lines of at most kLineWidth, none taken for a
// request.
std::string Filled(const std::string& text, const std::string& deviceForm) {
  std::istringstream words(text);
  std::string filled;
  std::string line;
  std::string word;
  while (words >> word) {
    const std::string roff = Word(word, deviceForm);
    if (!line.empty() && line.size() + 1 + roff.size() > kLineWidth) {
      filled += line + "\n";
      line.clear();
    }
    if (!line.empty()) line += ' ';
    else if (roff[0] == '.' || roff[0] == '\'') line = "\\&";
    line += roff;
  }
  return filled + line + "\n";
}

// One tagged paragraph a cable: its form in bold, its device in italics,
// then what the manual says of it.
std::string CableList() {
  std::vector<const LinkRow*> cables;
  for (const LinkRow& row : LinkRows())
    if (ChosenByCable(row)) cables.push_back(&row);
  std::string list;
  for (const LinkRow* row : cables) {
    list += ".TP\n";
    if (row->device == LinkDevice::kRequired)
      list += ".BI " + Escaped(row->name) + ": " + Escaped(row->deviceForm) + "\n";
    else
      list += ".B " + Escaped(row->name) + "\n";
    list += Filled(std::string(row->manual) + (row == cables.back() ? "." : ";"), row->deviceForm);
  }
  return list;
}

// "auto, ti92, ... or ti89t (TI-89 Titanium)", the names in bold, each with
// what its row says beside it; end closes the list. With linkPortOnly only
// the models a link port reaches (the ones virtual-ti92 plays).
std::string ModelList(const std::string& end, bool linkPortOnly) {
  std::vector<const CalculatorRow*> rows;
  for (const CalculatorRow& row : kCalculatorRows)
    if (!linkPortOnly || row.model == CalculatorModel::kAuto || OnLinkPort(row)) rows.push_back(&row);
  std::string list;
  for (size_t i = 0; i < rows.size(); ++i) {
    const CalculatorRow& row = *rows[i];
    const bool last = i + 1 == rows.size();
    if (last && i > 0) list += "or\n";
    const std::string after = last ? end : (i + 2 == rows.size() ? "" : ",");
    if (row.help && row.model != CalculatorModel::kAuto) {
      list += ".B " + Escaped(row.option) + "\n(" + Escaped(row.help) + ")" + after + "\n";
    } else if (after.empty()) {
      list += ".B " + Escaped(row.option) + "\n";
    } else {
      const bool quoted = after.find(' ') != std::string::npos;
      list += ".BR " + Escaped(row.option) + (quoted ? " \"" + after + "\"\n" : " " + after + "\n");
    }
  }
  return list;
}

// "(0451:e003 TI-84 Plus and TI-82 Advanced; e004 TI-89 Titanium; ...;
// e012 TI-Nspire and TI-Nspire CX", then what follows the marker.
std::string UsbCalculatorList(const std::string& after) {
  std::string text = "(";
  for (size_t i = 0; i < kUsbCalculatorProducts.size(); ++i) {
    const uint16_t product = kUsbCalculatorProducts[i];
    text += i == 0 ? std::string(UsbIdText(kTiUsbVendor).data()) + ":" : std::string("; ");
    text += UsbIdText(product).data();
    std::vector<std::string> names;
    for (const UsbCalculatorRow& row : kUsbCalculatorRows)
      if (row.product == product) names.push_back(row.name);
    for (size_t n = 0; n < names.size(); ++n)
      text += (n == 0 ? " " : n + 1 == names.size() ? " and " : ", ") + names[n];
  }
  return Escaped(text + after) + "\n";
}

}  // namespace

}  // namespace lumigrab

using namespace lumigrab;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Usage: FillManualPage TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << "FillManualPage: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream page;
  std::string line;
  while (std::getline(in, line)) {
    if (line == "@CABLES@") page << CableList();
    else if (line.rfind("@MODELS@", 0) == 0) page << ModelList(line.substr(8), false);
    else if (line.rfind("@LINK_PORT_MODELS@", 0) == 0) page << ModelList(line.substr(18), true);
    else if (line.rfind("@USB_CALCULATORS@", 0) == 0) page << UsbCalculatorList(line.substr(17));
    else page << line << "\n";
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << page.str();
  out.close();
  if (!out) {
    std::cerr << "FillManualPage: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
