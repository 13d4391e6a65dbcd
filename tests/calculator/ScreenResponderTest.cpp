#include <gtest/gtest.h>

#include <algorithm>

#include "calculator/SimulatedCalculator.h"
#include "calculator/ScreenResponder.h"
#include "image/LayerEncoding.h"
#include "image/LayerRendering.h"
#include "tests/support/Packets.h"

namespace lumigrab {

namespace {

// Feeds the PC's bytes in and collects everything the calculator answers.
Bytes Feed(ScreenResponder& responder, const Bytes& bytes) {
  Bytes answer;
  for (uint8_t byte : bytes) {
    const Bytes part = responder.Take(byte);
    answer.insert(answer.end(), part.begin(), part.end());
  }
  return answer;
}

TEST(ScreenResponder, AnswersARequestWithAnAcknowledgementAndItsScreen) {
  Picture picture;
  picture.At(0, 0) = 0x000000;
  picture.At(9, 0) = 0x303030;      // dark enough for black
  picture.At(239, 127) = 0xC0C0C0;  // light enough for white
  ScreenResponder responder;
  responder.SetScreen(picture);
  const Bytes answer = Feed(responder, kRequest);
  ASSERT_EQ(answer.size(), 4u + 4 + kLayerBytes + 2);
  EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 8),
            (Bytes{0x89, 0x56, 0, 0, 0x89, 0x15, 0x00, 0x0F}));
  const Bytes screen(answer.begin() + 8, answer.end() - 2);
  EXPECT_EQ(screen, EncodeLayers(picture, 1));
  EXPECT_EQ(screen[0], 0x80);
  EXPECT_EQ(screen[1], 0x40);
  EXPECT_EQ(screen.back(), 0x00);
  EXPECT_EQ(answer[answer.size() - 2] | answer.back() << 8, 0x80 + 0x40);
}

TEST(ScreenResponder, ResendsOnlyAfterAChecksumErrorForItsDataPacket) {
  struct Case {
    const char* what;
    Bytes fromPc;
    int screensSent, acknowledged;
  };
  const Case cases[] = {
      {"acknowledged", kRequest + kPcAck, 1, 1},
      {"checksum error, resend, acknowledged", kRequest + kResend + kPcAck, 2, 1},
      {"checksum error with no screen sent", kResend, 0, 0},
      {"acknowledgement with no screen sent", kPcAck, 0, 0},
      {"a packet for another machine", Bytes{0x08, 0x6D, 0, 0}, 0, 0},
      {"a packet with data skipped whole, then a request",
       Bytes{0x09, 0x15, 0x02, 0x00, 0x09, 0x6D, 0xAA, 0xBB} + kRequest, 1, 0},
      {"a second request is answered again", kRequest + kRequest, 2, 0},
  };
  for (const Case& c : cases) {
    ScreenResponder responder;
    Feed(responder, c.fromPc);
    EXPECT_EQ(responder.ScreensSent(), c.screensSent) << c.what;
    EXPECT_EQ(responder.ScreensAcknowledged(), c.acknowledged) << c.what;
  }
}

TEST(ScreenResponder, AnswersAsItsModelToItsOwnAddressOrToAny) {
  using Addressing = ScreenResponder::Addressing;
  struct Case {
    CalculatorModel model;
    uint8_t own, other;  // the address it is sent to, and the other one
    uint8_t answerId;
  };
  const Case cases[] = {
      {CalculatorModel::kTi92, 0x09, 0x08, 0x89},
      {CalculatorModel::kTi92Plus, 0x08, 0x09, 0x88},
      {CalculatorModel::kVoyage200, 0x08, 0x09, 0x88},
      {CalculatorModel::kTi89, 0x08, 0x09, 0x98},
      {CalculatorModel::kTi89Titanium, 0x08, 0x09, 0x98},
      {CalculatorModel::kAuto, 0x09, 0x08, 0x89},  // as a TI-92
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CalculatorRowOf(c.model).name);
    for (const Addressing addressing : {Addressing::kOwnOnly, Addressing::kAny}) {
      ScreenResponder responder(c.model, addressing);
      const Bytes toOther = Feed(responder, Bytes{c.other, 0x6D, 0, 0});
      EXPECT_EQ(toOther.empty(), addressing == Addressing::kOwnOnly);
      if (!toOther.empty()) Feed(responder, Bytes{c.other, 0x56, 0, 0});
      const Bytes answer = Feed(responder, Bytes{c.own, 0x6D, 0, 0});
      ASSERT_EQ(answer.size(), 4u + 4 + kLayerBytes + 2);
      EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 8),
                (Bytes{c.answerId, 0x56, 0, 0, c.answerId, 0x15, 0x00, 0x0F}));
      // Its acknowledgement counts only at its own address, unless any will do.
      Feed(responder, Bytes{c.other, 0x56, 0, 0});
      EXPECT_EQ(responder.ScreensAcknowledged(), addressing == Addressing::kAny ? 2 : 0);
    }
  }
}

// Each model with a link port answers exactly the ids it takes and from the
// id it sends with, as the calculators themselves were measured to: a
// screen request to any other address is received whole and dropped, and so
// is a packet with data; the ready check is answered from any address by the
// TI-73, TI-83 Plus and TI-84 Plus only.
TEST(ScreenResponder, EachModelTakesExactlyItsOwnIds) {
  struct Case {
    CalculatorModel model;
    uint8_t answerId;
    Bytes takes;
    bool ready;
  };
  using enum CalculatorModel;
  const Case cases[] = {
      {kTi73, 0x74, {0x07}, true},
      {kTi82, 0x82, {0x02}, false},
      {kTi83, 0x83, {0x02, 0x03}, false},
      {kTi83Plus, 0x73, {0x02, 0x03, 0x23}, true},
      {kTi84Plus, 0x73, {0x02, 0x03, 0x23}, true},
      {kTi85, 0x85, {0x05}, false},
      {kTi86, 0x86, {0x05, 0x06}, false},
      {kTi92, 0x89, {0x09}, false},
      {kTi89, 0x98, {0x08}, false},
  };
  for (const Case& c : cases) {
    const CalculatorRow& row = CalculatorRowOf(c.model);
    SCOPED_TRACE(row.name);
    const size_t screenBytes = static_cast<size_t>(row.width / 8 * row.height);
    for (int address = 0; address < 256; ++address) {
      ScreenResponder responder(c.model);
      // A packet with data first, to this address: received whole, never answered.
      EXPECT_EQ(Feed(responder, Bytes{static_cast<uint8_t>(address), 0x6D, 2, 0, 0x12, 0x34, 0x46, 0x00}), Bytes{});
      const Bytes answer = Feed(responder, Bytes{static_cast<uint8_t>(address), 0x6D, 0, 0});
      const bool taken = std::find(c.takes.begin(), c.takes.end(), address) != c.takes.end();
      ASSERT_EQ(answer.size(), taken ? 4u + 4 + screenBytes + 2 : 0u) << "address " << address;
      if (taken) {
        EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 8),
                  (Bytes{c.answerId, 0x56, 0, 0, c.answerId, 0x15, static_cast<uint8_t>(screenBytes & 0xFF),
                         static_cast<uint8_t>(screenBytes >> 8)}));
      }
      ScreenResponder ready(c.model);
      EXPECT_EQ(Feed(ready, Bytes{static_cast<uint8_t>(address), 0x68, 0, 0}),
                c.ready ? (Bytes{c.answerId, 0x56, 0, 0}) : Bytes{})
          << "address " << address;
    }
  }
}

// The version a TI-83 Plus or TI-84 Plus sends, asked and continued: its
// sixth byte tells the two apart.
TEST(ScreenResponder, TheVersionTellsATi84PlusFromATi83Plus) {
  for (auto [model, hardware] : {std::pair{CalculatorModel::kTi83Plus, 0}, std::pair{CalculatorModel::kTi84Plus, 2}}) {
    ScreenResponder responder(model);
    EXPECT_EQ(Feed(responder, Bytes{0x23, 0x2D, 0, 0}), (Bytes{0x73, 0x56, 0, 0}));
    const Bytes version = Feed(responder, Bytes{0x23, 0x09, 0, 0});
    ASSERT_GE(version.size(), 4u + 4 + 6 + 2);
    EXPECT_EQ(Bytes(version.begin(), version.begin() + 6), (Bytes{0x73, 0x56, 0, 0, 0x73, 0x15}));
    EXPECT_EQ(version[8 + 5], hardware);
    // "Continue" on its own brings nothing.
    EXPECT_EQ(Feed(responder, Bytes{0x23, 0x09, 0, 0}), Bytes{});
  }
  ScreenResponder older(CalculatorModel::kTi83);
  EXPECT_EQ(Feed(older, Bytes{0x03, 0x2D, 0, 0}), Bytes{});
}

TEST(ScreenResponder, BadChecksumOnceSpoilsOnlyTheFirstPacket) {
  ScreenResponder responder;
  responder.FailChecksumOnce();
  const Bytes first = Feed(responder, kRequest);
  const Bytes resent = Feed(responder, kResend);
  const Bytes again = Feed(responder, kResend);
  ASSERT_EQ(resent.size(), first.size() - 4);
  EXPECT_TRUE(std::equal(resent.begin(), resent.end() - 2, first.begin() + 4));
  // A blank screen sums to 0: the spoiled checksum is 1, the right one 0.
  EXPECT_EQ((Bytes(first.end() - 2, first.end())), (Bytes{1, 0}));
  EXPECT_EQ((Bytes(resent.end() - 2, resent.end())), (Bytes{0, 0}));
  EXPECT_EQ(again, resent);
}

// Drives the model as a PC sending one bit: hold a line (B for a 1, A for a
// 0), wait for the answer on the other, let go, wait for the answer to go,
// and look at the idle lines once. Returns the steps taken, or -1 when the
// model did not follow within `limit`.
int PcSendsBit(SimulatedCalculator& calculator, bool one, int limit = 100) {
  const uint8_t answer = one ? kHoldA : kHoldB;
  const auto aHigh = [&calculator] { return !(calculator.Held() & kHoldA); };
  const auto bHigh = [&calculator] { return !(calculator.Held() & kHoldB); };
  int steps = 0;
  while (calculator.Step(one && aHigh(), !one && bHigh()) != answer)
    if (++steps > limit) return -1;
  while (calculator.Step(aHigh(), bHigh()) != 0)
    if (++steps > limit) return -1;
  calculator.Step(true, true);
  return steps;
}

void PcSendsByte(SimulatedCalculator& calculator, uint8_t byte) {
  for (int bit = 0; bit < 8; ++bit)
    ASSERT_GE(PcSendsBit(calculator, (byte >> bit) & 1), 0) << "bit " << bit;
}

TEST(SimulatedCalculatorTest, ListensOnlyFromIdleLines) {
  SimulatedCalculator calculator;
  // A line already low when the calculator starts looking is no bit.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(calculator.Step(true, false), 0);
  EXPECT_FALSE(calculator.Receiving());
  calculator.Step(true, true);
  PcSendsByte(calculator, 0x96);
  EXPECT_EQ(calculator.TakeReceived(), Bytes{0x96});
  EXPECT_TRUE(calculator.TakeReceived().empty());
  EXPECT_EQ(calculator.BytesReceived(), 1u);
}

TEST(SimulatedCalculatorTest, DropsAHalfReceivedByteWhenThePcStops) {
  SimulatedCalculator calculator({.transitionTimeout = 20});
  calculator.Step(true, true);
  for (bool one : {true, false, true}) ASSERT_GE(PcSendsBit(calculator, one), 0);
  EXPECT_TRUE(calculator.Receiving());
  for (int i = 0; i < 30; ++i) calculator.Step(true, true);
  EXPECT_FALSE(calculator.Receiving());
  EXPECT_EQ(calculator.TimeOuts(), 1);
  PcSendsByte(calculator, 0x3C);
  EXPECT_EQ(calculator.TakeReceived(), Bytes{0x3C});
}

TEST(SimulatedCalculatorTest, GivesUpAnAnswerThePcNeverLetsGoOf) {
  SimulatedCalculator calculator({.transitionTimeout = 20});
  calculator.Step(true, true);
  EXPECT_EQ(calculator.Step(true, false), kHoldA);  // a 1: answered on line A
  for (int i = 0; i < 30; ++i) calculator.Step(false, false);
  EXPECT_EQ(calculator.Held(), 0);
  EXPECT_EQ(calculator.TimeOuts(), 1);
  EXPECT_FALSE(calculator.Receiving());
}

}  // namespace

}  // namespace lumigrab
