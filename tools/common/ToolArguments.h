// Reading the command-line tools' arguments: their options through
// getopt_long, the numbers those options take, and the answers to --help,
// --version and words that cannot be used.
#pragma once

#include <getopt.h>

#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "protocol/Calculators.h"

namespace lumigrab {

// The words after the program's name.
std::vector<std::string> ArgumentWords(int argc, const char* const* argv);

// A whole number from 1 up, in decimal digits and nothing else; nothing
// when text is not one, or is missing (an option given without its value).
std::optional<int> ParsePositive(const std::optional<std::string>& text);

// A number of seconds from 0 up, fractions allowed ("2.5"), DBL_MAX for one
// too large for a double ("1e400") and for "inf" or "infinity" in any case;
// nothing when text is not one ("nan"), or is missing.
std::optional<double> ParseSeconds(const std::optional<std::string>& text);

// Reads the value of --count, how many pictures, into count. Empty when it
// can be used, otherwise why not.
std::string ReadCount(const std::optional<std::string>& value, int& count);

// text with its ASCII letters made small: the options' values are read in
// any case ("LPT1", "Png", "TI89").
std::string LowerCase(std::string text);

// Reads the value of --model, the calculator asked for or answered as, into
// model, in any case. Empty when it names one, otherwise why not.
std::string ReadModel(const std::optional<std::string>& value, CalculatorModel& model);

// Option ids every tool has; a tool numbers its own from kFirstToolOption.
// An id that is a letter is also the option's one-letter form (-h).
inline constexpr int kHelpOption = 'h';
inline constexpr int kVersionOption = 256;
inline constexpr int kFirstToolOption = 257;

// Hands out a tool's options and other words one at a time, in the order
// given, through getopt_long: "--name value" and "--name=value" read the
// same, a long name may be shortened while it stays unique, and "--" ends
// the options, so every word after it is an operand ("-x" a file name).
//
// getopt_long keeps its state in globals; a reader starts it afresh and
// puts it back as it was when done, so that parsing can be repeated (as the
// tests do) and getopt_long prints nothing itself. One reader at a time.
class OptionReader {
 public:
  static constexpr int kOperand = 1;  // the id of a word that is not an option

  struct Item {
    int id = kOperand;  // the option's id (its `val`), or kOperand
    // The option's value, nothing when it takes none or it is missing (the
    // option's own check then explains what it needs); the operand's text.
    std::optional<std::string> value;
    std::string problem;  // not empty: the word is no option of the tool
  };

  // options: the tool's own, without --help and --version, which every
  // reader adds; no terminating entry.
  OptionReader(const std::vector<std::string>& words, const std::vector<option>& options);
  ~OptionReader();
  OptionReader(const OptionReader&) = delete;
  OptionReader& operator=(const OptionReader&) = delete;

  // The next option or operand; nothing when all words are read.
  std::optional<Item> Next();

 private:
  std::string Problem(const std::string& word) const;

  std::vector<std::string> words_;  // with a program name in front
  std::vector<char*> argv_;
  std::vector<option> options_;  // terminated, as getopt_long needs
  std::string shortOptions_;
  bool optionsEnded_ = false;
  int nextOperand_ = 0;
  // getopt_long's globals as they were before this reader.
  int savedOptind_;
  int savedOpterr_;
  int savedOptopt_;
  char* savedOptarg_;
};

// The line --version prints: the tool's name and the project's version.
std::string VersionLine(const std::string& tool);

// What a tool's command line asks for: a run with these options, the help
// text, the version, or nothing, because the words cannot be used.
template <class Options>
struct ToolCommand {
  enum class Action { kRun, kHelp, kVersion, kError };
  Action action = Action::kRun;
  Options options;
  std::string error;  // for kError

  ToolCommand& Refuse(std::string why) {
    action = Action::kError;
    error = std::move(why);
    return *this;
  }
};

// Reads words through a tool's options into command: --help ends the
// reading with its answer, --version answers only when given alone, and a
// word that is no option of the tool refuses the command. Every other
// option and operand goes to take, which returns why it cannot be used
// (empty: it can). True when every word was taken, and the tool's checks of
// the options together come next.
template <class Options, class Take>
bool ReadOptions(ToolCommand<Options>& command, const std::vector<std::string>& words,
                 const std::vector<option>& options, Take take) {
  using Action = typename ToolCommand<Options>::Action;
  OptionReader reader(words, options);
  bool version = false;
  while (const auto item = reader.Next()) {
    if (!item->problem.empty()) {
      command.Refuse(item->problem);
      return false;
    }
    if (item->id == kHelpOption) {
      command.action = Action::kHelp;
      return false;
    }
    if (item->id == kVersionOption) {
      version = true;
      continue;
    }
    if (std::string why = take(*item); !why.empty()) {
      command.Refuse(std::move(why));
      return false;
    }
  }
  // The version is asked for alone: a word beside it is a mistake that the
  // answer would hide. Help is what a puzzled user needs, whatever else.
  if (version) {
    if (words.size() > 1) {
      command.Refuse("--version goes alone, without other arguments");
    } else {
      command.action = Action::kVersion;
    }
    return false;
  }
  return true;
}

// Answers --help and --version (on standard output, status 0) and unusable
// words (why, on standard error after the tool's name, status badArguments);
// nothing when the tool is to run.
template <class Options>
std::optional<int> AnswerWithoutRunning(const ToolCommand<Options>& command, const std::string& tool,
                                        const std::string& usage, int badArguments) {
  using Action = typename ToolCommand<Options>::Action;
  if (command.action == Action::kHelp) {
    std::cout << usage;
    return 0;
  }
  if (command.action == Action::kVersion) {
    std::cout << VersionLine(tool);
    return 0;
  }
  if (command.action == Action::kError) {
    std::cerr << tool << ": " << command.error << "\nTry '" << tool << " --help' for more.\n";
    return badArguments;
  }
  return std::nullopt;
}

}  // namespace lumigrab
