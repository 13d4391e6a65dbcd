// Reads and changes one value in INI text held in memory, following the
// conventions of the classic Windows private-profile functions. Pure functions
// over IniScanner, which the settings file uses on the file as it streams
// past; a fuzzer can drive these directly.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumigrab {

// Values are read into a buffer of this many characters, so only the first
// kIniValueBufferSize - 1 characters of a value count.
inline constexpr std::size_t kIniValueBufferSize = 1024;

// The value of key in the first section named section, or nullopt when that
// section or the key in it is missing. Names match case-insensitively (ASCII)
// and may have spaces and tabs around them; the value loses the spaces and tabs
// around it, then one pair of matching double or single quotes wrapping it.
// Lines whose first non-blank character is ';' are comments, and a line
// without '=' is not a key. A UTF-8 byte order mark at the start is skipped.
std::optional<std::string> FindIniValue(std::string_view text, std::string_view section,
                                        std::string_view key);

// text with key in the first section named section set to value, every other
// byte kept:
// - the first line holding the key is replaced where it stands by key=value
//   (keeping that line's own ending, or its lack of one);
// - a missing key gets its own line after the last non-blank line of the section;
// - a missing section is appended at the end of the text, followed by the key.
// Added lines end like the first line of the text does ("\r\n" or "\n"; "\n"
// when the text has no line break); a last line without an ending gets one
// before anything is added after it, "\r\n" when the line ends in '\r' (a
// '\r' is part of a line's ending only with a '\n' after it, so the line
// keeps reading as it did, its '\r' included).
std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value);

}  // namespace lumigrab
