// The resting text of a link that never sends by itself names the model the
// port list's entry names, or the window's model, or none.
#include <gtest/gtest.h>

#include "app/RestingStatus.h"

namespace lumigrab {

namespace {

TEST(RestingStatus, PressF5NamesTheModelWhereItIsKnown) {
  using M = CalculatorModel;
  const struct {
    const char* entry;
    M model;
    const char* text;
  } cases[] = {
      {"TI-84 Plus CE (USB)", M::kAuto, "Press F5 for the TI-84 Plus CE's screen"},
      {"TI-84 Plus CE #2 (USB)", M::kAuto, "Press F5 for the TI-84 Plus CE's screen"},
      // The entry's model before the window's, which may be a guess.
      {"TI-89 Titanium (USB)", M::kTi92, "Press F5 for the TI-89 Titanium's screen"},
      // A family, not a model; an LPT entry standing for the link.
      {"TI-84 Plus family (USB)", M::kAuto, "Press F5 for the calculator's screen"},
      {"LPT1", M::kAuto, "Press F5 for the calculator's screen"},
      {"LPT1", M::kTi84PlusCe, "Press F5 for the TI-84 Plus CE's screen"},
      {"", M::kAuto, "Press F5 for the calculator's screen"},
  };
  for (const auto& c : cases) EXPECT_EQ(PressF5Text(c.entry, c.model), c.text) << c.entry;
}

}  // namespace

}  // namespace lumigrab
