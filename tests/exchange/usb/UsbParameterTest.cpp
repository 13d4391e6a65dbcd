// A parameter answer is read no further than its packet holds, whatever
// size it claims, and only as the parameter that was asked for.
#include <gtest/gtest.h>

#include "exchange/usb/UsbParameter.h"

namespace lumigrab {

namespace {

constexpr uint16_t kName = 0x0002;

struct AnswerCase {
  const char* what;
  std::vector<uint8_t> bytes;
  std::optional<std::vector<uint8_t>> value;
};

TEST(UsbParameter, TheValueIsWhatThePacketHoldsOfTheParameterAsked) {
  const std::vector<AnswerCase> cases = {
      {"a whole answer", {0, 1, 0, 2, 0, 0, 3, 'T', 'I', 0}, std::vector<uint8_t>{'T', 'I', 0}},
      {"a size claimed beyond the packet", {0, 1, 0, 2, 0, 0, 51, 'T', 'I'}, std::vector<uint8_t>{'T', 'I'}},
      {"an empty value", {0, 1, 0, 2, 0, 0, 0}, std::vector<uint8_t>{}},
      {"shorter than its head", {0, 1, 0, 2, 0, 0}, std::nullopt},
      {"nothing", {}, std::nullopt},
      {"two parameters", {0, 2, 0, 2, 0, 0, 1, 'T'}, std::nullopt},
      {"another parameter", {0, 1, 0, 3, 0, 0, 1, 'T'}, std::nullopt},
      {"refused", {0, 1, 0, 2, 1, 0, 1, 'T'}, std::nullopt},
  };
  for (const AnswerCase& answer : cases) {
    SCOPED_TRACE(answer.what);
    EXPECT_EQ(ParameterValue(answer.bytes.data(), answer.bytes.size(), kName), answer.value);
  }
}

}  // namespace

}  // namespace lumigrab
