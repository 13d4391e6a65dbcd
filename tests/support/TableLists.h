// Checks that a help text or a manual page lists every row of the link table
// (chooser/LinkKinds) and of the calculator table (protocol/Calculators.h),
// walking the tables themselves: a row added to either is looked for in
// every list at once.
#pragma once

#include <cctype>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "chooser/LinkOption.h"
#include "protocol/Calculators.h"

namespace lumigrab {

// text with every run of white space one space, as a reader sees wrapped text.
inline std::string OneLine(const std::string& text) {
  std::istringstream words(text);
  std::string line;
  std::string word;
  while (words >> word) line += (line.empty() ? "" : " ") + word;
  return line;
}

// Whether word stands in text as a word of its own: "ti89" is not in "ti89t".
inline bool HasWord(const std::string& text, const std::string& word) {
  const auto partOfWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; };
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    if ((at == 0 || !partOfWord(text[at - 1])) && (end == text.size() || !partOfWord(text[end]))) return true;
  }
  return false;
}

// Every cable --cable takes is in text, its form followed by what its row
// says of it in the help (helpOnly) or in the manual pages; every link that
// an option of its own chooses is named by that option. The row no option
// chooses is what a program does without one, and each says so in its own words.
inline void ExpectEveryLink(const std::string& text, bool helpOnly, const std::string& where) {
  const std::string line = OneLine(text);
  for (const LinkRow& row : LinkRows()) {
    if (ChosenByCable(row)) {
      const std::string said = OneLine(helpOnly ? row.help : row.manual);
      const std::string form = CableForm(row);
      EXPECT_TRUE(line.find(form + " " + said) != std::string::npos ||
                  line.find(form + " (" + said) != std::string::npos)
          << where << " does not list " << form << " as " << said << ":\n" << line;
      if (helpOnly) {
        EXPECT_TRUE(HasWord(line, row.helpNote)) << where << ": " << row.helpNote;
      }
    } else if (row.option) {
      EXPECT_TRUE(HasWord(line, row.option)) << where << " does not name " << row.option;
    }
  }
}

// Every name --model takes is in text, with what its row says beside it;
// with linkPortOnly (virtual-ti92, which plays a calculator on the link port)
// those of the models a link port reaches, and none of the others.
inline void ExpectEveryModel(const std::string& text, const std::string& where, bool linkPortOnly = false) {
  const std::string line = OneLine(text);
  for (const CalculatorRow& row : kCalculatorRows) {
    if (linkPortOnly && row.model != CalculatorModel::kAuto && !OnLinkPort(row)) {
      EXPECT_FALSE(HasWord(line, row.option)) << where << " offers " << row.option << ":\n" << line;
      continue;
    }
    EXPECT_TRUE(HasWord(line, row.option)) << where << " does not name " << row.option << ":\n" << line;
    if (row.help && row.model != CalculatorModel::kAuto) {
      EXPECT_NE(line.find(std::string(row.option) + " (" + row.help + ")"), std::string::npos)
          << where << " does not say what " << row.option << " is:\n" << line;
    }
  }
}

}  // namespace lumigrab
