// Looking up and changing the port number's key in INI text.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "settings/IniText.h"

namespace lumigrab {

namespace {

// Checks the INI text functions on strings in memory, with no file involved. One table gives texts
// to FindIniValue and the value or absence expected for each; the other gives texts before and
// after SetIniValue stores "2". Each changed text then goes back through FindIniValue, which ties
// the two functions to the same idea of which line counts.
struct LookupCase {
  const char* what;
  std::string text;
  // nullopt means the key was not found, which differs from a key found with nothing after its
  // '=': "LPT=" must give an empty string.
  std::optional<std::string> expected;
};

TEST(FindIniValueTest, FollowsPrivateProfileConventions) {
  // A CR belongs to the line ending only when an LF follows, and it is not trimmed as a blank:
  // "LPT=2\r\n" gives "2", but "LPT=2\r" at the end of the text gives "2\r".
  const LookupCase cases[] = {
      {"plain", "[Settings]\nLPT=2\n", "2"},
      {"CRLF", "[Settings]\r\nLPT=2\r\n", "2"},
      {"no final newline", "[Settings]\nLPT=2", "2"},
      {"names in any case", "[sEtTiNgS]\nlpt=2\n", "2"},
      {"blanks around names and value", "  [ \tSettings\t ]\n \t LPT \t= \t2 \t\n", "2"},
      {"text after the section's bracket", "[Settings] ; mine\nLPT=2\n", "2"},
      {"among other keys", "[Settings]\nA=1\n\nB=x\nLPT=2\nC=3\n", "2"},
      {"double quotes", "[Settings]\nLPT=\"2\"\n", "2"},
      {"single quotes", "[Settings]\nLPT='2'\n", "2"},
      {"blanks kept inside quotes", "[Settings]\nLPT=\" 2 \"\n", " 2 "},
      {"quotes that do not match", "[Settings]\nLPT=\"2'\n", "\"2'"},
      {"a lone quote", "[Settings]\nLPT=\"\n", "\""},
      {"empty quotes", "[Settings]\nLPT=\"\"\n", ""},
      {"empty value", "[Settings]\nLPT=\n", ""},
      {"value holding '='", "[Settings]\nLPT = a=b\n", "a=b"},
      {"no inline comments", "[Settings]\nLPT=2 ; two\n", "2 ; two"},
      {"first key wins", "[Settings]\nLPT=2\nLPT=3\n", "2"},
      {"commented-out key", "[Settings]\n;LPT=3\n  ; LPT=4\nLPT=2\n", "2"},
      {"byte order mark", "\xEF\xBB\xBF[Settings]\nLPT=2\n", "2"},
      {"line without '='", "[Settings]\nLPT\n", std::nullopt},
      {"key in another section", "[Other]\nLPT=3\n[Settings]\nA=1\n", std::nullopt},
      {"key before any section", "LPT=3\n[Settings]\n", std::nullopt},
      {"only the first section counts", "[Settings]\nA=1\n[settings]\nLPT=3\n", std::nullopt},
      {"commented-out section", ";[Settings]\nLPT=3\n", std::nullopt},
      {"section named by prefix", "[SettingsX]\nLPT=3\n", std::nullopt},
      {"key named by prefix", "[Settings]\nLPT1=3\n", std::nullopt},
      {"empty text", "", std::nullopt},
      {"a CR ending the text is content", "[Settings]\nLPT=2\r", "2\r"},
      {"an unclosed section name ending in CR is another name", "[Settings\r", std::nullopt},
  };
  for (const LookupCase& c : cases) {
    // Names the row in a failure message; since EXPECT_EQ does not stop the test, the remaining
    // rows still run.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FindIniValue(c.text, "Settings", "LPT"), c.expected);
  }
}

TEST(FindIniValueTest, ValueIsCutToTheReadBuffer) {
  // 1023 zeros read as 0; the 'x' after them falls outside the buffer.
  const std::string zeros(kIniValueBufferSize - 1, '0');
  // The value is 1024 characters and 1023 come back. In the quoted case below, the raw value is
  // 1025 characters; cutting first would lose the closing quote, and the opening one would then
  // stay as content.
  EXPECT_EQ(FindIniValue("[Settings]\nLPT=" + zeros + "x\n", "Settings", "LPT"), zeros);
  // Quotes come off before the cut.
  EXPECT_EQ(FindIniValue("[Settings]\nLPT=\"" + zeros + "\"\n", "Settings", "LPT"), zeros);
}

struct ChangeCase {
  const char* what;
  std::string before;
  // The whole text, so that a changed byte anywhere outside the key's line fails the row too.
  std::string after;
};

TEST(SetIniValueTest, ChangesOnlyWhatItMust) {
  // A replaced line is rebuilt as key=value, so "  lpt = 7 " becomes "LPT=2" and only its line
  // ending survives. After "A=1\r" the added ending is CR LF: a lone LF would pair with that CR
  // and turn the value "1\r" into "1". The binary row passes a length of 6 because its literal
  // starts with a zero byte, where a plain conversion to std::string would stop.
  const ChangeCase cases[] = {
      {"empty text", "", "[Settings]\nLPT=2\n"},
      {"replaced", "[Settings]\nLPT=1\n", "[Settings]\nLPT=2\n"},
      {"replaced where it stands, own ending kept",
       "; top\r\n[Settings]\r\nA=1\r\n  lpt = 7 \r\nB=2\r\n",
       "; top\r\n[Settings]\r\nA=1\r\nLPT=2\r\nB=2\r\n"},
      {"replaced on a last line without ending", "[Settings]\nLPT=1", "[Settings]\nLPT=2"},
      {"first key replaced", "[Settings]\nLPT=5\nLPT=6\n", "[Settings]\nLPT=2\nLPT=6\n"},
      {"key added after the last non-blank line",
       "[Settings]\nA=1\n\n; note\n\n[Other]\nLPT=9\n",
       "[Settings]\nA=1\n\n; note\nLPT=2\n\n[Other]\nLPT=9\n"},
      {"key added with the text's CRLF", "[Settings]\r\nA=1\r\n\r\n[Other]\r\n",
       "[Settings]\r\nA=1\r\nLPT=2\r\n\r\n[Other]\r\n"},
      {"key added to an empty section", "[Settings]\n[Other]\n", "[Settings]\nLPT=2\n[Other]\n"},
      {"key added after a last line without ending", "[Settings]\nA=1", "[Settings]\nA=1\nLPT=2\n"},
      {"key added to a bare section line", "[Settings]", "[Settings]\nLPT=2\n"},
      {"key added to the first of two sections", "[settings]\nA=1\n[Settings]\nLPT=5\n",
       "[settings]\nA=1\nLPT=2\n[Settings]\nLPT=5\n"},
      {"comments and lines without '=' are no key", "[Settings]\n;LPT=5\nLPT\n",
       "[Settings]\n;LPT=5\nLPT\nLPT=2\n"},
      {"section appended", "[Other]\nx=1\n\n", "[Other]\nx=1\n\n[Settings]\nLPT=2\n"},
      {"section appended with CRLF after a last line without ending", "[Other]\r\nx=1",
       "[Other]\r\nx=1\r\n[Settings]\r\nLPT=2\r\n"},
      {"key before any section is not in it", "LPT=5\n", "LPT=5\n[Settings]\nLPT=2\n"},
      {"byte order mark kept", "\xEF\xBB\xBF[Settings]\nLPT=1\n", "\xEF\xBB\xBF[Settings]\nLPT=2\n"},
      {"an unclosed section line ending the text with CR keeps its CR", "[Settings\r",
       "[Settings\r\r\n[Settings]\nLPT=2\n"},
      {"a last key line ending in CR keeps it", "[Settings]\nA=1\r", "[Settings]\nA=1\r\r\nLPT=2\n"},
      {"binary bytes kept", std::string("\0\x01\xFF\r[x", 6) + "\n[Settings]\nLPT=1\n",
       std::string("\0\x01\xFF\r[x", 6) + "\n[Settings]\nLPT=2\n"},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string after = SetIniValue(c.before, "Settings", "LPT", "2");
    // Reading back alone would miss damage to neighbouring lines, which this exact comparison
    // catches.
    EXPECT_EQ(after, c.after);
    // Whatever was written must be what is read back.
    EXPECT_EQ(FindIniValue(after, "Settings", "LPT"), "2");
  }
}

}  // namespace

}  // namespace lumigrab
