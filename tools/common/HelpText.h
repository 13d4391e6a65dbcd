// Laying out the command-line tools' help: an option and what it says of it,
// wrapped to the width of a terminal, and the models --model takes, as the
// table of calculators (protocol/Calculators.h) lists them.
#pragma once

#include <cstddef>
#include <string>

namespace lumigrab {

// Help lines stay within this many columns.
inline constexpr size_t kHelpWidth = 79;

// lead ("  --model MODEL"), then text from column on, its words wrapped at
// kHelpWidth with each further line indented to column; ends with a newline.
// A lead too long to leave two spaces before column gets a line of its own.
std::string HelpEntry(const std::string& lead, const std::string& text, size_t column);

// Every name --model takes: "auto, ti92, ti92plus, v200, ti89 or ti89t".
std::string ModelNames();

// The same names for the help, each with what its row says beside it, auto
// with autoNote: "auto (autoNote), ti92, ..., ti89 or ti89t (TI-89 Titanium)";
// with linkPortOnly only the models a link port reaches.
std::string ModelChoices(const std::string& autoNote, bool linkPortOnly = false);

}  // namespace lumigrab
