// What the settings file must do, worked out independently of its code: how
// a stored value reads as an integer, and what saving may change in a file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumigrab {

// How a value text reads by the documented rules.
struct ReferenceReading {
  // The integer read, or nullopt when the text does not read as one.
  std::optional<int> value;
  // Hex above 0x7FFFFFFF: whether it reads as its 32-bit pattern or not at
  // all is left open, so either is accepted.
  std::optional<int> alsoAccepted;
  bool eitherWay = false;
};
ReferenceReading ReadReference(std::string_view text);

// Empty when after is before with the line holding LPT in [Settings] set to
// keyLine (hadKey) or with keyLine, and a [Settings] line, added (!hadKey),
// every other line kept byte for byte; otherwise what went wrong.
std::string CheckLinesKept(std::string_view before, std::string_view after,
                           const std::string& keyLine, bool hadKey);

}  // namespace lumigrab
