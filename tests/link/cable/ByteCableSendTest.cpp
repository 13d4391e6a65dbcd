// A link cable that hands over whole bytes, the way out: bytes and screen
// requests go through the cable's own send and receive.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "calculator/SampleScreens.h"
#include "calculator/ScreenResponder.h"
#include "image/LayerEncoding.h"
#include "tests/link/cable/ByteCableFixture.h"
#include "tests/support/Packets.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;
using byte_cable_test::ByteCableTest;

TEST_F(ByteCableTest, BytesGoOutThroughTheSameCable) {
  Connect();
  EXPECT_EQ(link_->SendBytes({0x08, 0x6D}), "");
  EXPECT_EQ(cable_->sent, (std::vector<uint8_t>{0x08, 0x6D}));
}

TEST_F(ByteCableTest, ABrokenCableGivesNothing) {
  Connect();
  cable_->broken = true;
  EXPECT_EQ(ReceiveByte(), -1);
  cable_->broken = false;
  cable_->ArriveAfter(10ms, {42});
  EXPECT_EQ(ReceiveByte(), 42);
}

// A screen request over the cable: the calculator at the other end answers
// each packet a moment after it has gone out, the first screen with a bad
// checksum; the PC asks for it again and shows the resent one.
TEST_F(ByteCableTest, AScreenRequestGoesThroughTheCablesOwnSendAndReceive) {
  Connect();
  const Picture screen = SampleScreens()[2].picture;
  ScreenResponder calculator;
  calculator.SetScreen(screen);
  calculator.FailChecksumOnce();
  cable_->onSend = [&](const std::vector<uint8_t>& bytes) {
    for (const uint8_t byte : bytes)
      if (const std::vector<uint8_t> answer = calculator.Take(byte); !answer.empty())
        cable_->ArriveAfter(600ms, answer);  // longer than an idle tick waits
  };
  Picture picture;
  std::string error;
  ASSERT_TRUE(RequestScreen(*link_, CalculatorModel::kTi92, picture, error)) << error;
  EXPECT_EQ(picture, NearestGreys(screen, 1));
  EXPECT_EQ(cable_->sent, kRequest + kResend + kPcAck);
  EXPECT_EQ(calculator.ScreensSent(), 2);
  EXPECT_EQ(calculator.ScreensAcknowledged(), 1);
  EXPECT_FALSE(calculator.InExchange());

  // The reception cycle carries on as before: the next picture arrives whole.
  const Picture next = SampleScreens()[1].picture;
  cable_->ArriveAfter(300ms, EncodeTransfer(next, 2));
  CycleUntilDone();
  EXPECT_EQ(view_.picture, NearestGreys(next, 2));
}

TEST_F(ByteCableTest, AScreenRequestThatFailsOnTheCableSaysWhy) {
  struct Case {
    const char* what;
    std::string sendProblem;
    Bytes answer;       // to the first packet
    const char* error;  // part of the reason
  };
  const Case cases[] = {
      {"silence", "", {}, "did not answer the screen request"},
      {"a send the cable refuses", "the cable was unplugged", {}, "did not take the screen request"},
      {"another command", "", Bytes{0x89, 0x36, 0x00, 0x01, 0x23}, "89 36 00 01"},
  };
  for (const Case& c : cases) {
    SetUp();
    Connect();
    cable_->sendProblem = c.sendProblem;
    bool answered = false;
    cable_->onSend = [&](const std::vector<uint8_t>&) {
      if (!std::exchange(answered, true) && !c.answer.empty()) cable_->ArriveAfter(30ms, c.answer);
    };
    Picture picture;
    picture.At(5, 5) = 0x000000;
    const Picture before = picture;
    std::string error;
    EXPECT_FALSE(RequestScreen(*link_, CalculatorModel::kTi92, picture, error)) << c.what;
    EXPECT_THAT(error, ::testing::HasSubstr(c.error)) << c.what;
    EXPECT_EQ(picture, before) << c.what;
    EXPECT_FALSE(cable_->Pending()) << c.what;  // nothing left over for the next cycle
    TearDown();
  }
}

}  // namespace

}  // namespace lumigrab
