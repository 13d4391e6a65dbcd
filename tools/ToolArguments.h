// Reading the command-line tools' arguments: the words after the program's
// name and the numbers their options take.
#pragma once

#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The words after the program's name, each "--name=value" split in two, so
// that "--count=3" and "--count 3" read the same.
std::vector<std::string> CommandWords(int argc, const char* const* argv);

// A whole number from 1 up, in decimal digits and nothing else.
std::optional<int> ParsePositive(const std::string& text);

// A finite number of seconds from 0 up, fractions allowed ("2.5").
std::optional<double> ParseSeconds(const std::string& text);

// What a tool's command line asks for: a run with these options, the help
// text, or nothing, because the words cannot be used.
template <class Options>
struct ToolCommand {
  enum class Action { kRun, kHelp, kError };
  Action action = Action::kRun;
  Options options;
  std::string error;  // for kError

  ToolCommand& Refuse(std::string why) {
    action = Action::kError;
    error = std::move(why);
    return *this;
  }
};

// Answers --help (usage on standard output, status 0) and unusable words (why,
// on standard error, status badArguments); nothing when the tool is to run.
template <class Options>
std::optional<int> AnswerWithoutRunning(const ToolCommand<Options>& command, const std::string& tool,
                                        const std::string& usage, int badArguments) {
  using Action = typename ToolCommand<Options>::Action;
  if (command.action == Action::kHelp) {
    std::cout << usage;
    return 0;
  }
  if (command.action == Action::kError) {
    std::cerr << tool << ": " << command.error << "\nTry '" << tool << " --help' for more.\n";
    return badArguments;
  }
  return std::nullopt;
}

// Walks the words one at a time, handing out option values.
class WordReader {
 public:
  explicit WordReader(std::vector<std::string> words) : words_(std::move(words)) {}

  bool AtEnd() const { return next_ >= words_.size(); }
  const std::string& Take() { return words_[next_++]; }
  // The word after the option just taken, or nothing when it is missing.
  std::optional<std::string> TakeValue() {
    if (AtEnd()) return std::nullopt;
    return Take();
  }

 private:
  std::vector<std::string> words_;
  size_t next_ = 0;
};
