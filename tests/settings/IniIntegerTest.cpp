// How stored values turn into port numbers.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "settings/IniInteger.h"

namespace lumigrab {

namespace {

struct IntegerCase {
  std::string text;
  std::optional<int> expected;
};

TEST(ParseIniIntegerTest, ReadsOnlyWholeHexOrSignedDecimalIn32Bits) {
  const IntegerCase cases[] = {
      // The forms that all mean 2.
      {"2", 2},
      {"0x2", 2},
      {"$2", 2},
      {"+2", 2},
      {"02", 2},
      {"000000000000000000002", 2},
      {"-2", -2},
      {"-0", 0},
      {"0X1f", 31},
      {"$1F", 31},
      {"0x0000000002", 2},
      // Leading spaces, but no other blanks, are skipped.
      {"   2", 2},
      {"  $2", 2},
      {"  -2", -2},
      {"\t2", std::nullopt},
      // "0x" is only recognised at the very start and with something after it.
      {" 0x2", std::nullopt},
      {"0x", std::nullopt},
      {"0x0x2", std::nullopt},
      {"0x-2", std::nullopt},
      // Digits must run to the end.
      {"2 ", std::nullopt},
      {"2x", std::nullopt},
      {"1.5", std::nullopt},
      {"1e3", std::nullopt},
      {"2 ; comment", std::nullopt},
      {"$2G", std::nullopt},
      {"12abc", std::nullopt},
      // No digits at all.
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"$", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      // One prefix only, and no sign on hex.
      {"+-2", std::nullopt},
      {"--2", std::nullopt},
      {"-$2", std::nullopt},
      {"$-2", std::nullopt},
      {"$+2", std::nullopt},
      // Signed 32-bit range, in both notations.
      {"2147483647", INT_MAX},
      {"2147483648", std::nullopt},
      {"-2147483648", INT_MIN},
      {"-2147483649", std::nullopt},
      {"$7FFFFFFF", INT_MAX},
      {"$80000000", std::nullopt},
      {"0xFFFFFFFF", std::nullopt},
      {"99999999999999999999999999", std::nullopt},
      {"$FFFFFFFFFFFFFFFFFFFFFFFFF", std::nullopt},
  };
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    EXPECT_EQ(ParseIniInteger(c.text), c.expected);
  }
}

TEST(ParseIniIntegerTest, PortNumberFallsBackToOne) {
  EXPECT_EQ(ParsePortNumber("0x2"), 2);
  EXPECT_EQ(ParsePortNumber("0"), 0);
  EXPECT_EQ(ParsePortNumber("abc"), 1);
  EXPECT_EQ(ParsePortNumber(""), 1);
  EXPECT_EQ(ParsePortNumber("2147483648"), 1);
}

}  // namespace

}  // namespace lumigrab
