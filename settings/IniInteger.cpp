#include "settings/IniInteger.h"

#include <cstdint>
#include <limits>
#include <string>

namespace lumigrab {

namespace {

// Value of c as a digit in base 10 or 16; -1 when it is not one.
int DigitValue(char c, int base) {
  if (c >= '0' && c <= '9') return c - '0';
  if (base == 16 && c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (base == 16 && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<int> ParseIniInteger(std::string_view text) {
  // Hex is "$"-prefixed at heart; "0x" is only accepted by rewriting it first,
  // which is why " 0x2" (space before the prefix) does not read.
  std::string rewritten;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    rewritten = "$";
    rewritten += text.substr(2);
    text = rewritten;
  }

  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return std::nullopt;

  int base = 10;
  bool negative = false;
  if (text[i] == '$') {
    base = 16;
    ++i;
  } else if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return std::nullopt;

  // The magnitude may reach one past INT32_MAX only for a negative number.
  const int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + (negative ? 1 : 0);
  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = DigitValue(text[i], base);
    if (digit < 0) return std::nullopt;
    magnitude = magnitude * base + digit;
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<int>(negative ? -magnitude : magnitude);
}

int ParsePortNumber(std::string_view text) {
  return ParseIniInteger(text).value_or(kDefaultPortNumber);
}

}  // namespace lumigrab
