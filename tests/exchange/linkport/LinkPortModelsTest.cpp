// The screen request for every calculator with a link port, each far end
// answering only the ids its model takes: the model asked by name, auto
// finding whichever is there (and naming it, or every model of its ids), a
// calculator swapped under a live view, and the failures a user is told of.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "exchange/linkport/ColourScreenCode.h"
#include "exchange/linkport/ProbeAddresses.h"
#include "exchange/linkport/ScreenPackets.h"
#include "protocol/Packets.h"
#include "tests/support/ResponderLink.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

using std::chrono::milliseconds;
using ::testing::HasSubstr;
using enum CalculatorModel;

// Diagonal stripes and a frame: every byte of a screen differs from its neighbours'.
Picture Stripes() {
  Picture picture;
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if ((x + 2 * y) % 7 < 3 || x == 0 || y == 0) picture.At(x, y) = 0x000000;
  return picture;
}

ResponderLink Calculator(CalculatorModel model) {
  ScreenResponder responder(model);
  responder.SetScreen(Stripes());
  return ResponderLink(responder);
}

std::vector<CalculatorModel> LinkPortModels() {
  std::vector<CalculatorModel> models;
  for (const CalculatorRow& row : kCalculatorRows)
    if (OnLinkPort(row)) models.push_back(row.model);
  return models;
}

TEST(LinkPortModels, EachModelAskedByNameSendsItsScreenAtItsOwnSize) {
  for (CalculatorModel model : LinkPortModels()) {
    const CalculatorRow& row = CalculatorRowOf(model);
    SCOPED_TRACE(row.name);
    ResponderLink link = Calculator(model);
    Screen screen;
    CalculatorModel answered = kAuto;
    ASSERT_EQ(link.FetchScreen(model, kAnswerWait, screen, answered), "");
    EXPECT_EQ(answered, model);
    // One data packet acknowledged; a colour screen's every part and its end.
    const size_t code = EncodeColourScreen(link.responder.ScreenBytes()).size();
    const size_t packets = row.format == PixelFormat::kMono1 ? 1 : (code + ScreenResponder::kColourPart - 1) /
                                                                          ScreenResponder::kColourPart + 1;
    Bytes sent = {row.pcId, kScreenCommand, 0, 0};
    for (size_t i = 0; i < packets; ++i) sent = sent + Bytes{row.pcId, kAcknowledge, 0, 0};
    EXPECT_EQ(link.sent, sent);
    EXPECT_EQ(screen, (Screen{row.width, row.height, row.format, link.responder.ScreenBytes()}));
    EXPECT_EQ(screen.bytes.size(), Screen::RowBytes(row.width, row.format) * static_cast<size_t>(row.height));
    EXPECT_EQ(link.responder.ScreensAcknowledged(), 1);
  }
}

TEST(LinkPortModels, AutoFindsEachModelWellWithinTenSecondsAndNamesIt) {
  struct Case {
    CalculatorModel calculator;
    CalculatorModel named;
    bool exactly;  // false: only its ids are known, which others share
  };
  const Case cases[] = {
      {kTi73, kTi73, true},           {kTi82, kTi82, true},          {kTi83, kTi83, true},
      {kTi83Plus, kTi83Plus, true},   {kTi84Plus, kTi84Plus, true},  {kTi85, kTi85, true},
      {kTi86, kTi86, true},           {kTi92, kTi92, true},          {kTi92Plus, kTi92Plus, false},
      {kVoyage200, kTi92Plus, false}, {kTi89, kTi89, false},         {kTi89Titanium, kTi89, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CalculatorRowOf(c.calculator).name);
    ResponderLink link = Calculator(c.calculator);
    Screen screen;
    CalculatorModel answered = kAuto;
    ASSERT_EQ(link.FetchScreen(kAuto, kAnswerWait, screen, answered), "");
    EXPECT_EQ(answered, c.named);
    EXPECT_EQ(link.AnsweredExactly(), c.exactly);
    EXPECT_EQ(screen.bytes, link.responder.ScreenBytes());
    EXPECT_EQ(link.responder.ScreensAcknowledged(), 1);
    // Every silence the search sat through, with room to spare for the screen itself.
    EXPECT_LE(link.silence, milliseconds(7000));
    // The next request of a live view goes straight to the model that answered.
    EXPECT_EQ(link.PreferredModel(), c.named);
  }
  // The ready check goes to any calculator as a whole packet of four bytes.
  ResponderLink link = Calculator(kTi82);
  Screen screen;
  CalculatorModel answered = kAuto;
  ASSERT_EQ(link.FetchScreen(kAuto, kAnswerWait, screen, answered), "");
  EXPECT_EQ(Bytes(link.sent.begin(), link.sent.begin() + 4), (Bytes{0x00, kReadyCheck, 0, 0}));
  EXPECT_EQ(ProbeAddresses(), (std::vector<uint8_t>{0x08, 0x02, 0x05, 0x09}));
}

TEST(LinkPortModels, AutoLooksAgainWhenTheCalculatorWasSwapped) {
  struct Case {
    CalculatorModel before, now;
  };
  for (const Case& c : {Case{kTi85, kTi83}, Case{kTi85, kTi86}, Case{kTi89, kTi82}, Case{kTi83Plus, kTi92},
                        Case{kTi82, kTi84Plus}}) {
    SCOPED_TRACE(std::string(CalculatorRowOf(c.before).name) + " swapped for a " + CalculatorRowOf(c.now).name);
    ResponderLink link = Calculator(c.now);
    link.PreferModel(c.before);
    Screen screen;
    CalculatorModel answered = kAuto;
    ASSERT_EQ(link.FetchScreen(kAuto, kAnswerWait, screen, answered), "");
    EXPECT_EQ(CalculatorRowOf(answered).answerId, CalculatorRowOf(c.now).answerId);
    EXPECT_EQ(screen.bytes, link.responder.ScreensAcknowledged() == 1 ? link.responder.ScreenBytes() : Bytes{});
  }
}

TEST(LinkPortModels, ALiveViewAsksTheModelThatAnsweredStraightAway) {
  for (CalculatorModel model : {kTi84Plus, kTi86, kTi73}) {
    const CalculatorRow& row = CalculatorRowOf(model);
    SCOPED_TRACE(row.name);
    ResponderLink link = Calculator(model);
    Screen screen;
    CalculatorModel answered = kAuto;
    ASSERT_EQ(link.FetchScreen(kAuto, kAnswerWait, screen, answered), "");
    link.sent.clear();
    ASSERT_EQ(link.FetchScreen(kAuto, kAnswerWait, screen, answered), "");
    EXPECT_EQ(answered, model);
    EXPECT_TRUE(link.AnsweredExactly());
    EXPECT_EQ(link.sent, (Bytes{row.pcId, kScreenCommand, 0, 0, row.pcId, kAcknowledge, 0, 0}));
  }
  // A TI-84 Plus found by a probe at the TI-82's address is named by its version.
  ResponderLink link = Calculator(kTi84Plus);
  link.PreferModel(kTi82);
  Screen screen;
  CalculatorModel answered = kAuto;
  ASSERT_EQ(link.FetchScreen(kAuto, kAnswerWait, screen, answered), "");
  EXPECT_EQ(answered, kTi84Plus);
  EXPECT_TRUE(link.AnsweredExactly());
  EXPECT_EQ(screen.bytes, link.responder.ScreenBytes());
}

TEST(LinkPortModels, ABadChecksumIsAnsweredWithTheErrorPacketAndTheResendTaken) {
  for (CalculatorModel model : {kTi83, kTi84Plus, kTi86}) {
    SCOPED_TRACE(CalculatorRowOf(model).name);
    ResponderLink link = Calculator(model);
    link.responder.FailChecksumOnce();
    Screen screen;
    CalculatorModel answered = kAuto;
    ASSERT_EQ(link.FetchScreen(model, kAnswerWait, screen, answered), "");
    const uint8_t id = CalculatorRowOf(model).pcId;
    EXPECT_EQ(link.sent, (Bytes{id, kScreenCommand, 0, 0, id, kChecksumError, 0, 0, id, kAcknowledge, 0, 0}));
    EXPECT_EQ(link.responder.ScreensSent(), 2);
    EXPECT_EQ(screen.bytes, link.responder.ScreenBytes());
  }
}

TEST(LinkPortModels, EachFailureSaysWhatWentWrong) {
  // A calculator that drops packets to another model does not answer.
  ResponderLink other = Calculator(kTi85);
  Screen screen;
  CalculatorModel answered = kAuto;
  EXPECT_EQ(other.FetchScreen(kTi82, milliseconds(50), screen, answered),
            "the TI-82 did not answer the screen request; try --model auto");
  EXPECT_EQ(ResponderLink(ScreenResponder(kTi82)).FetchScreen(kTi83Plus, milliseconds(50), screen, answered),
            "the TI-83 Plus did not answer the screen request; try --model auto");
  // A screen of another size than the model's, by the id that answered.
  ResponderLink wrong = Calculator(kTi92);  // takes nothing sent to 0x23: the bytes below are all there is
  wrong.incoming = {0x73, kAcknowledge, 0, 0, 0x73, kData, 0x00, 0x04};
  EXPECT_THAT(wrong.FetchScreen(kTi84Plus, kAnswerWait, screen, answered),
              HasSubstr("the calculator sent 73 15 00 04: a screen of 1024 bytes, where the TI-83 Plus or "
                        "TI-84 Plus sends 768 (96 x 64)"));
  // A model only its own USB port reaches, asked over the link port.
  for (CalculatorModel model : {kTi84PlusCe, kTi83PremiumCe, kTi82Advanced, kTi84PlusT, kNspire}) {
    ResponderLink link = Calculator(kTi84Plus);
    EXPECT_THAT(link.FetchScreen(model, kAnswerWait, screen, answered),
                HasSubstr("is a model the link cannot reach"));
    EXPECT_TRUE(link.sent.empty()) << "nothing goes out for a model the link cannot reach";
  }
}

TEST(LinkPortModels, ThePictureIsTheScreenAtItsOwnSize) {
  for (CalculatorModel model : {kTi83, kTi86}) {
    const CalculatorRow& row = CalculatorRowOf(model);
    ResponderLink link = Calculator(model);
    Picture picture;
    std::string error;
    ASSERT_TRUE(RequestScreen(link, kAuto, picture, error)) << error;
    EXPECT_EQ(picture.Width(), row.width);
    EXPECT_EQ(picture.Height(), row.height);
    EXPECT_EQ(picture.At(0, 5), 0x000000u);  // the frame's left edge is dark
  }
}

}  // namespace

}  // namespace lumigrab
