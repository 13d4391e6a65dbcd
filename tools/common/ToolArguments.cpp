#include "tools/common/ToolArguments.h"

#include <cerrno>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "tools/common/HelpText.h"

namespace lumigrab {

namespace {

// An option as the user writes it.
std::string Spelled(const option& entry) { return std::string("--") + entry.name; }

}  // namespace

std::vector<std::string> ArgumentWords(int argc, const char* const* argv) {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  return words;
}

std::optional<int> ParsePositive(const std::optional<std::string>& given) {
  if (!given) return std::nullopt;
  const std::string& text = *given;
  if (text.empty() || text.size() > 10) return std::nullopt;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<double> ParseSeconds(const std::optional<std::string>& given) {
  if (!given) return std::nullopt;
  const std::string& text = *given;
  if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  if (*end != '\0' || std::isnan(value) || value < 0) return std::nullopt;
  // A number too large for a double ("1e400") is larger than any wait, as
  // its digits say, and "inf" or "infinity" (in any case, as strtod reads
  // them) say the same in words: for ever. One too small for a double is as
  // good as none.
  if (std::isinf(value)) return DBL_MAX;
  return value;
}

std::string ReadCount(const std::optional<std::string>& value, int& count) {
  const auto number = ParsePositive(value);
  if (!number) return "--count needs a whole number from 1 up";
  count = *number;
  return {};
}

std::string LowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string ReadModel(const std::optional<std::string>& value, CalculatorModel& model) {
  const CalculatorRow* row = value ? CalculatorNamed(LowerCase(*value)) : nullptr;
  if (!row) return "--model needs " + ModelNames();
  model = row->model;
  return {};
}

OptionReader::OptionReader(const std::vector<std::string>& words,
                           const std::vector<option>& options)
    : savedOptind_(optind), savedOpterr_(opterr), savedOptopt_(optopt), savedOptarg_(optarg) {
  words_.reserve(words.size() + 1);
  words_.emplace_back("tool");
  words_.insert(words_.end(), words.begin(), words.end());
  for (std::string& word : words_) argv_.push_back(word.data());
  argv_.push_back(nullptr);

  options_ = options;
  options_.push_back({"help", no_argument, nullptr, kHelpOption});
  options_.push_back({"version", no_argument, nullptr, kVersionOption});
  // "-": every word comes back in the order given, operands included, which
  // also keeps POSIXLY_CORRECT in the environment from changing the reading.
  // ":": a missing value is told apart from an unknown option.
  shortOptions_ = "-:";
  for (const option& entry : options_) {
    if (entry.val > 127 || !std::isalpha(entry.val)) continue;
    shortOptions_ += static_cast<char>(entry.val);
    if (entry.has_arg == required_argument) shortOptions_ += ':';
  }
  options_.push_back({nullptr, 0, nullptr, 0});

  optind = 0;  // GNU's way of starting a fresh scan
  opterr = 0;  // our own messages instead of getopt_long's
}

OptionReader::~OptionReader() {
  optind = savedOptind_;
  opterr = savedOpterr_;
  optopt = savedOptopt_;
  optarg = savedOptarg_;
}

std::optional<OptionReader::Item> OptionReader::Next() {
  const int argc = static_cast<int>(words_.size());
  if (optionsEnded_) {
    if (nextOperand_ >= argc) return std::nullopt;
    return Item{kOperand, words_[nextOperand_++], ""};
  }
  const int id = getopt_long(argc, argv_.data(), shortOptions_.c_str(), options_.data(), nullptr);
  if (id == -1) {
    // At the end, or after "--": whatever is left is operands.
    optionsEnded_ = true;
    nextOperand_ = optind;
    return Next();
  }
  if (id == ':') return Item{optopt, std::nullopt, ""};
  if (id == '?') return Item{0, std::nullopt, Problem(words_[optind - 1])};
  return Item{id, optarg ? std::optional<std::string>(optarg) : std::nullopt, ""};
}

std::string OptionReader::Problem(const std::string& word) const {
  if (optopt != 0) {
    // A known option that was given a value, or an unknown letter.
    for (const option& entry : options_)
      if (entry.name && entry.val == optopt) return Spelled(entry) + " takes no value";
    return std::string("unknown option -") + static_cast<char>(optopt);
  }
  // An unknown long option, or the start of more than one.
  const std::string name = word.substr(2, word.find('=') - 2);
  std::string candidates;
  for (const option& entry : options_) {
    if (!entry.name || std::string(entry.name).rfind(name, 0) != 0) continue;
    candidates += (candidates.empty() ? "" : ", ") + Spelled(entry);
  }
  if (candidates.find(',') != std::string::npos)
    return "ambiguous option --" + name + " (" + candidates + ")";
  return "unknown option --" + name;
}

std::string VersionLine(const std::string& tool) { return tool + " " LUMIGRAB_VERSION "\n"; }

}  // namespace lumigrab
