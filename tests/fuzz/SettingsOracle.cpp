/*
 * Reads a value text as a decimal or hexadecimal integer, and compares two texts line by line to
 * find which lines were replaced or added. Digits of either base go through Magnitude, which works
 * in 64 bits so that the 32-bit limits can be tested afterwards. The comparison keeps each line's
 * ending in its view, so a changed ending shows up as a difference.
 */
#include "tests/fuzz/SettingsOracle.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace lumigrab {

namespace {

// Above UINT32_MAX, yet small enough that one more step of times 16 plus 15 still fits in int64_t.
constexpr int64_t kBeyond = int64_t{1} << 40;  // stands for any too-large magnitude

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The magnitude of digits in base, capped at kBeyond; nullopt when empty or
// anything but a digit is in it.
std::optional<int64_t> Magnitude(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  int64_t magnitude = 0;
  for (char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0 || digit >= base) return std::nullopt;
    // Capping at each digit keeps a text of any length from overflowing, and a capped magnitude
    // stays capped whatever digits follow.
    magnitude = std::min(magnitude * base + digit, kBeyond);
  }
  return magnitude;
}

// Lines of text, each with its "\n" when it has one.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t newline = text.find('\n');
    const size_t length = newline == std::string_view::npos ? text.size() : newline + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

std::string_view Ending(std::string_view line) {
  // Tried first, because such a line ends with "\n" as well.
  if (line.ends_with("\r\n")) return "\r\n";
  if (line.ends_with("\n")) return "\n";
  return "";
}

}  // namespace

ReferenceReading ReadReference(std::string_view raw) {
  std::string text(raw);
  // Done before spaces are skipped, so "0x1F" becomes "$1F", while " 0x1F" goes on to the decimal
  // branch and fails at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text = "$" + text.substr(2);
  std::string_view rest = text;
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);

  ReferenceReading reading;
  if (!rest.empty() && rest.front() == '$') {
    const auto magnitude = Magnitude(rest.substr(1), 16);
    if (!magnitude) return reading;
    if (*magnitude <= INT32_MAX) {
      reading.value = int(*magnitude);
    } else if (*magnitude <= UINT32_MAX) {
      // value stays empty here: $FFFFFFFF gives -1 in alsoAccepted. Above 32 bits nothing is set,
      // so the text does not read.
      reading.eitherWay = true;
      reading.alsoAccepted = int(uint32_t(*magnitude));
    }
    return reading;
  }
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  const auto magnitude = Magnitude(rest, 10);
  if (!magnitude) return reading;
  const int64_t value = negative ? -*magnitude : *magnitude;
  // Tested with the sign applied, so -2147483648 reads and 2147483648 does not.
  if (value >= INT32_MIN && value <= INT32_MAX) reading.value = int(value);
  return reading;
}

std::string CheckLinesKept(std::string_view before, std::string_view after,
                           const std::string& keyLine, bool hadKey) {
  const std::vector<std::string_view> a = Lines(before), b = Lines(after);
  if (hadKey) {
    // The key's line replaced where it stands, keeping its own ending.
    if (a.size() != b.size()) return "a line count changed by replacing the key";
    // No change at all passes too, as when the key already held this value.
    int changed = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      if (++changed > 1) return "more than one line changed";
      if (b[i] != keyLine + std::string(Ending(a[i]))) return "a changed line is not the key";
    }
    return "";
  }
  // Only new lines added: the key, perhaps its section; the last old line may
  // gain the ending it lacked.
  const auto added = [&keyLine](std::string_view line) {
    const std::string_view ending = Ending(line);
    if (ending.empty()) return false;
    const std::string_view content = line.substr(0, line.size() - ending.size());
    return content == keyLine || content == "[Settings]";
  };
  size_t j = 0, addedLines = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only an unterminated last line may match with an ending added; a line added after it needs
    // that ending to stand apart.
    const bool last = i + 1 == a.size() && Ending(a[i]).empty();
    const auto same = [&](std::string_view line) {
      return line == a[i] ||
             (last && (line == std::string(a[i]) + "\n" || line == std::string(a[i]) + "\r\n"));
    };
    // Old lines must turn up in their order; whatever is passed over on the way to the next one
    // has to be an allowed addition.
    while (j < b.size() && !same(b[j])) {
      if (!added(b[j])) return "an old line changed or went missing";
      ++addedLines;
      ++j;
    }
    if (j == b.size()) return "an old line went missing";
    ++j;
  }
  for (; j < b.size(); ++j) {
    if (!added(b[j])) return "a line added that is neither the key nor its section";
    ++addedLines;
  }
  if (addedLines == 0 || addedLines > 2) return "not one key (and perhaps its section) added";
  return "";
}

}  // namespace lumigrab
