// Turns a stored INI value into an integer the way the settings file has always
// read its port number: hex with "$" or "0x", or signed decimal, nothing else.
#pragma once

#include <optional>
#include <string_view>

namespace lumigrab {

// Port number used when the stored one is missing or does not read as an integer.
inline constexpr int kDefaultPortNumber = 1;

// The signed 32-bit integer text stands for, or nullopt when it is not one.
// A text longer than two characters starting "0x"/"0X" is read as "$" plus the
// rest. After leading spaces comes either "$" and hex digits, or an optional
// sign and decimal digits; the digits must run to the end of the text.
std::optional<int> ParseIniInteger(std::string_view text);

// ParseIniInteger, with kDefaultPortNumber for a text that does not read.
int ParsePortNumber(std::string_view text);

}  // namespace lumigrab
