// The calculators of the family that answer a screen request: the model a
// user names, the machine ids on the wire, and how much of the 240 x 128
// screen buffer each one shows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace lumigrab {

enum class CalculatorModel { kAuto, kTi92, kTi92Plus, kVoyage200, kTi89, kTi89Titanium };

struct CalculatorRow {
  CalculatorModel model;
  const char* option;  // as --model names it ("ti89t")
  const char* name;    // as the user knows it ("TI-89 Titanium")
  uint8_t pcId;        // the id the PC addresses it with
  uint8_t answerId;    // the id its own packets carry
  int visibleWidth;    // the top-left part of the buffer its display shows
  int visibleHeight;
  // What the help and the manual pages say beside its name in the list of
  // models, where the name alone may not tell ("TI-89 Titanium"); nullptr for
  // none. What auto does is for each program to say.
  const char* help;
};

// Every model a user can name, auto first. For kAuto the ids and size are
// those of no calculator: auto asks each address in turn.
inline constexpr std::array<CalculatorRow, 6> kCalculatorRows = {{
    {CalculatorModel::kAuto, "auto", "any calculator", 0x00, 0x00, 240, 128, nullptr},
    {CalculatorModel::kTi92, "ti92", "TI-92", 0x09, 0x89, 240, 128, nullptr},
    {CalculatorModel::kTi92Plus, "ti92plus", "TI-92 Plus", 0x08, 0x88, 240, 128, nullptr},
    {CalculatorModel::kVoyage200, "v200", "Voyage 200", 0x08, 0x88, 240, 128, nullptr},
    {CalculatorModel::kTi89, "ti89", "TI-89", 0x08, 0x98, 160, 100, nullptr},
    {CalculatorModel::kTi89Titanium, "ti89t", "TI-89 Titanium", 0x08, 0x98, 160, 100, "TI-89 Titanium"},
}};

constexpr const CalculatorRow& CalculatorRowOf(CalculatorModel model) {
  for (const CalculatorRow& row : kCalculatorRows)
    if (row.model == model) return row;
  return kCalculatorRows[0];
}

// The model --model names; nullptr for a name that is none of them.
constexpr const CalculatorRow* CalculatorNamed(std::string_view option) {
  for (const CalculatorRow& row : kCalculatorRows)
    if (option == row.option) return &row;
  return nullptr;
}

// The first model whose packets carry id (a TI-89 and a Titanium, a TI-92
// Plus and a Voyage 200 answer alike); nullptr for an id of none of them.
constexpr const CalculatorRow* CalculatorAnswering(uint8_t id) {
  for (const CalculatorRow& row : kCalculatorRows)
    if (row.model != CalculatorModel::kAuto && row.answerId == id) return &row;
  return nullptr;
}

}  // namespace lumigrab
