// The TI-84 Plus C Silver Edition over the link port: its coded colour
// screen in several packets, each acknowledged, becoming a picture in its
// own colours, asked by name and found by auto; a part resent after a bad
// checksum; and what the user is told when the code or the answer is wrong.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

#include "exchange/linkport/ColourScreenCode.h"
#include "exchange/linkport/ColourScreenPackets.h"
#include "protocol/Packets.h"
#include "tests/support/ResponderLink.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

using ::testing::HasSubstr;
using enum CalculatorModel;

// A 320 x 240 picture of `colours` colours in bands, or, past 15, nearly
// every pixel a colour of its own.
Picture Colours(int colours) {
  Picture picture(320, 240);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      picture.At(x, y) = colours <= 15 ? 0x0C1830u * static_cast<uint32_t>((x / 13 + y / 6) % colours)
                                       : static_cast<uint32_t>(x * 0x0103 + y * 0x070011 + (x ^ y) % 5);
  return picture;
}

// A channel of `bits` bits widened to 8 as the picture of a colour screen has it.
uint32_t Widened(uint32_t value, int bits) {
  const uint32_t top = value >> (8 - bits);
  return top << (8 - bits) | top >> (2 * bits - 8);
}
uint32_t AtFiveSixFive(uint32_t rgb) {
  return Widened(rgb >> 16 & 0xFF, 5) << 16 | Widened(rgb >> 8 & 0xFF, 6) << 8 | Widened(rgb & 0xFF, 5);
}

ResponderLink ColourCalculator(const Picture& picture) {
  ScreenResponder responder(kTi84PlusCse);
  responder.SetScreen(picture);
  return ResponderLink(responder);
}

TEST(ColourLinkPort, TheScreenArrivesInItsOwnColoursAskedByNameOrFoundByAuto) {
  for (const int colours : {2, 15, 60000}) {
    for (const CalculatorModel asked : {kTi84PlusCse, kAuto}) {
      SCOPED_TRACE(std::to_string(colours) + (asked == kAuto ? " colours, auto" : " colours, named"));
      const Picture source = Colours(colours);
      ResponderLink link = ColourCalculator(source);
      Picture picture;
      std::string error;
      CalculatorModel answered = kAuto;
      ASSERT_TRUE(RequestScreen(link.session, link, asked, picture, error, kAnswerWait, &answered)) << error;
      EXPECT_EQ(answered, kTi84PlusCse);
      EXPECT_TRUE(link.AnsweredExactly());
      ASSERT_EQ(picture.Width(), 320);
      ASSERT_EQ(picture.Height(), 240);
      int wrong = 0;
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) wrong += picture.At(x, y) != AtFiveSixFive(source.At(x, y));
      EXPECT_EQ(wrong, 0);
      EXPECT_EQ(link.responder.ScreensAcknowledged(), 1);
      // Found by auto, a live view then asks it straight away, by its address.
      if (asked != kAuto) continue;
      link.sent.clear();
      ASSERT_TRUE(RequestScreen(link.session, link, kAuto, picture, error)) << error;
      EXPECT_EQ(Bytes(link.sent.begin(), link.sent.begin() + 4), (Bytes{0x23, kScreenCommand, 0, 0}));
    }
  }
}

TEST(ColourLinkPort, APartWithABadChecksumIsAskedForAgain) {
  ResponderLink link = ColourCalculator(Colours(60000));
  link.responder.FailChecksumOnce();
  Screen screen;
  CalculatorModel answered = kAuto;
  ASSERT_EQ(link.FetchScreen(kTi84PlusCse, kAnswerWait, screen, answered), "");
  EXPECT_EQ(Bytes(link.sent.begin(), link.sent.begin() + 8),
            (Bytes{0x23, kScreenCommand, 0, 0, 0x23, kChecksumError, 0, 0}));
  EXPECT_EQ(screen.bytes, link.responder.ScreenBytes());
}

TEST(ColourLinkPort, EachFailureSaysWhatWentWrong) {
  Screen screen;
  CalculatorModel answered = kAuto;
  // A TI-83 Plus answering where the colour calculator was named.
  ResponderLink mono{ScreenResponder(kTi83Plus)};
  EXPECT_EQ(mono.FetchScreen(kTi84PlusCse, kAnswerWait, screen, answered),
            "the calculator sent 73 15 00 03: a one-bit screen, where the TI-84 Plus C Silver Edition sends its "
            "colour screen; try --model auto");
  // A code that stops short of the screen, and one that ends in the wrong place.
  struct Case {
    std::vector<uint8_t> code;
    const char* error;
  };
  const Case cases[] = {
      {{0x02, 0x01, 0xFF, 0xFF, 0x01}, "its code does not start as a screen's does"},
      {{0x01, 0x01, 0x10, 0xFF, 0xFF, 0x01}, "its code holds 16 pixels, not 76800"},
      {{0x01, 0x02, 0x01, 0xFF, 0xFF, 0x01}, "its code breaks off after 0 pixels"},
      {{0x01, 0x01, 0x00, 0xFF, 0xFF, 0x01}, "its code breaks off after 0 pixels"},  // a run of none
      {{0x01, 0x00, 0xFF, 0xFF, 0x07}, "its code is shorter than its palette"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    EXPECT_EQ(DecodeColourScreen(c.code, screen), c.error);
    ResponderLink link{ScreenResponder(kTi92)};  // takes nothing sent to 0x23: the bytes below are all there is
    const auto length = static_cast<uint8_t>(c.code.size());
    unsigned sum = 0;
    for (uint8_t byte : c.code) sum += byte;
    link.incoming = {0x73, kAcknowledge, 0, 0, 0x73, kData, length, 0};
    link.incoming.insert(link.incoming.end(), c.code.begin(), c.code.end());
    for (uint8_t byte : {static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8), uint8_t{0x73},
                         kEndOfTransmission, uint8_t{0}, uint8_t{0}})
      link.incoming.push_back(byte);
    EXPECT_EQ(link.FetchScreen(kTi84PlusCse, kAnswerWait, screen, answered),
              std::string("the TI-84 Plus C Silver Edition's screen came whole, but ") + c.error);
  }
}

// What a TI-84 Plus C Silver Edition sends for a coded screen, once asked:
// its acknowledgement, the code in data packets of up to `part` bytes, the
// end of transmission.
std::deque<uint8_t> ColourAnswer(const std::vector<uint8_t>& code, size_t part) {
  std::deque<uint8_t> answer = {0x73, kAcknowledge, 0, 0};
  for (size_t at = 0; at < code.size(); at += part) {
    const size_t length = std::min(part, code.size() - at);
    unsigned sum = 0;
    for (uint8_t byte : {uint8_t{0x73}, kData, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)})
      answer.push_back(byte);
    for (size_t i = at; i < at + length; ++i) {
      answer.push_back(code[i]);
      sum += code[i];
    }
    answer.push_back(static_cast<uint8_t>(sum));
    answer.push_back(static_cast<uint8_t>(sum >> 8));
  }
  for (uint8_t byte : {uint8_t{0x73}, kEndOfTransmission, uint8_t{0}, uint8_t{0}}) answer.push_back(byte);
  return answer;
}

// The longest code a screen can have (every pixel a run of one of its own
// and the largest palette) is taken; one byte more is refused as no screen.
TEST(ColourLinkPort, TheLongestCodeIsTakenAndOneByteMoreIsNot) {
  std::vector<uint8_t> code = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
  std::vector<uint8_t> pixels;
  for (int i = 0; i < kColourScreenWidth * kColourScreenHeight; ++i) {
    const auto low = static_cast<uint8_t>(i * 7), high = static_cast<uint8_t>(i >> 5);
    for (uint8_t byte : {uint8_t{0x01}, uint8_t{0x00}, low, high, uint8_t{0x01}}) code.push_back(byte);
    pixels.push_back(low);
    pixels.push_back(high);
  }
  const std::vector<uint8_t> palette(2 * 255, 0x42);
  std::vector<uint8_t> longest = code;
  longest.insert(longest.end(), palette.begin(), palette.end());
  longest.push_back(255);
  ASSERT_EQ(longest.size(), kLongestColourCode);
  std::vector<uint8_t> tooLong = code;
  tooLong.push_back(0x00);
  tooLong.insert(tooLong.end(), palette.begin(), palette.end());
  tooLong.push_back(255);
  const struct {
    const std::vector<uint8_t>& code;
    const char* error;
  } cases[] = {{longest, ""}, {tooLong, "the calculator's screen went on past the longest a screen can be"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code.size());
    ResponderLink link{ScreenResponder(kTi92)};  // takes nothing sent to 0x23: the bytes below are all there is
    link.incoming = ColourAnswer(c.code, 60000);
    Screen screen;
    CalculatorModel answered = kAuto;
    EXPECT_EQ(link.FetchScreen(kTi84PlusCse, kAnswerWait, screen, answered), c.error);
    if (*c.error == 0) {
      EXPECT_EQ(screen.bytes, pixels);
    }
  }
}

}  // namespace

}  // namespace lumigrab
