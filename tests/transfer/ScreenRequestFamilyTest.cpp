// The screen request for every calculator of the family: the address asked,
// the id that answers, auto both against a calculator that ignores packets
// to another model and one that answers them, and the visible screen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "exchange/choice/ScreenSession.h"
#include "exchange/linkport/ScreenPackets.h"
#include "image/LayerEncoding.h"
#include "tests/support/Fakes.h"
#include "tests/support/ResponderLink.h"
#include "transfer/ReceptionCycle.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

using std::chrono::milliseconds;
using ::testing::HasSubstr;
using Addressing = ScreenResponder::Addressing;
using enum CalculatorModel;

// A packet without data is four bytes: who is speaking or spoken to, the command, and a length of
// zero in the last two.
Bytes Packet(uint8_t id, uint8_t command) { return Bytes{id, command, 0x00, 0x00}; }

// Every pixel black: a TI-89's answer shows where its display ends.
Picture Black() {
  Picture picture;
  picture.Fill(0x000000);
  return picture;
}

// The screen is given to the responder before the link is built from it, so the link starts out
// with its answer ready.
ResponderLink Calculator(CalculatorModel model, Addressing addressing, const Picture& screen) {
  ScreenResponder responder(model, addressing);
  responder.SetScreen(screen);
  return ResponderLink(responder);
}

TEST(ScreenRequestFamily, AsksTheAddressOfTheModelAndNamesWhoAnswered) {
  struct Case {
    const char* what;
    CalculatorModel calculator;
    Addressing addressing;
    CalculatorModel asked;
    Bytes sent;                            // the PC's packets, in order
    std::optional<CalculatorModel> named;  // nothing: the request fails
    const char* error = "";                // part of the reason when it fails
  };
  // The TI-92 is asked at 0x09 and the other models named here at 0x08. 0x6D asks for the screen
  // and 0x56 acknowledges it.
  const Bytes to92 = Packet(0x09, 0x6D), toOthers = Packet(0x08, 0x6D);
  const Bytes ack92 = Packet(0x09, 0x56), ackOthers = Packet(0x08, 0x56);
  // Auto's ready check, and its screen requests to the TI-82's and TI-85's addresses.
  const Bytes ready = Packet(0x00, 0x68), to82 = Packet(0x02, 0x6D), to85 = Packet(0x05, 0x6D);
  // The PC acknowledges to the model that answered, not to the address it asked: a TI-92 that
  // answers the request to 0x08 still gets its acknowledgement at 0x09. Models that share an id
  // cannot be told apart, so auto names a Voyage 200 as a TI-92 Plus and a Titanium as a TI-89,
  // while a model asked for by name keeps that name. Failed rows end without an acknowledgement,
  // and a model the link cannot reach is sent nothing.
  const Case cases[] = {
      {"a TI-92 asked by name", kTi92, Addressing::kOwnOnly, kTi92, to92 + ack92, kTi92},
      {"a TI-92 Plus", kTi92Plus, Addressing::kOwnOnly, kTi92Plus, toOthers + ackOthers, kTi92Plus},
      {"a Voyage 200", kVoyage200, Addressing::kOwnOnly, kVoyage200, toOthers + ackOthers,
       kVoyage200},
      {"a TI-89", kTi89, Addressing::kOwnOnly, kTi89, toOthers + ackOthers, kTi89},
      {"a TI-89 Titanium", kTi89Titanium, Addressing::kOwnOnly, kTi89Titanium,
       toOthers + ackOthers, kTi89Titanium},
      // auto: the ready check, then the common address first, the TI-92's last.
      {"auto finds a TI-92 that ignores the other addresses", kTi92, Addressing::kOwnOnly, kAuto,
       ready + toOthers + to82 + to85 + to92 + ack92, kTi92},
      {"auto and a TI-92 that answers any address", kTi92, Addressing::kAny, kAuto,
       ready + toOthers + ack92, kTi92},
      {"auto and a TI-89", kTi89, Addressing::kOwnOnly, kAuto, ready + toOthers + ackOthers, kTi89},
      {"auto and a TI-89 answering any address", kTi89, Addressing::kAny, kAuto,
       ready + toOthers + ackOthers, kTi89},
      {"auto names a Voyage 200 by its id", kVoyage200, Addressing::kOwnOnly, kAuto,
       ready + toOthers + ackOthers, kTi92Plus},
      {"auto names a Titanium by its id", kTi89Titanium, Addressing::kOwnOnly, kAuto,
       ready + toOthers + ackOthers, kTi89},
      {"a TI-89 asked of a TI-92", kTi92, Addressing::kOwnOnly, kTi89, toOthers, std::nullopt,
       "the TI-89 did not answer the screen request; try --model auto"},
      {"a TI-92 asked of a TI-89", kTi89, Addressing::kOwnOnly, kTi92, to92, std::nullopt,
       "the TI-92 did not answer the screen request; try --model auto"},
      {"a TI-89 asked, a TI-92 answering", kTi92, Addressing::kAny, kTi89, toOthers, std::nullopt,
       "89 56 00 00: a TI-92, not the TI-89; try --model auto"},
      {"a TI-89 asked, a Voyage 200 answering: both models of its id named", kVoyage200,
       Addressing::kAny, kTi89, toOthers, std::nullopt,
       "88 56 00 00: a TI-92 Plus or Voyage 200, not the TI-89; try --model auto"},
      {"a model only USB reaches", kTi84Plus, Addressing::kAny, kTi84PlusCe, {}, std::nullopt,
       "the TI-84 Plus CE is a model the link cannot reach: it gives its screen only through its own USB "
       "port; plug it into the PC by USB and use --cable directlink"},
  };
  // Black survives the reduction to one layer, so the expected bytes are exactly the ones the
  // responder sends.
  const Picture screen = NearestGreys(Black(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResponderLink link = Calculator(c.calculator, c.addressing, screen);
    Screen fetched;
    // No row expects kAuto as the answer, so a result that was left unset would fail the check
    // below.
    CalculatorModel answered = kAuto;
    const std::string error = link.FetchScreen(c.asked, kAnswerWait, fetched, answered);
    EXPECT_EQ(link.sent, c.sent);
    if (c.named) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(answered, *c.named);
      // The fetched screen is the full 240 by 128 buffer even for a TI-89; cutting it to the
      // display happens later, in RequestScreen.
      EXPECT_EQ(fetched, (Screen{240, 128, PixelFormat::kMono1, EncodeLayers(screen, 1)}));
      EXPECT_EQ(link.responder.ScreensAcknowledged(), 1);
    } else {
      EXPECT_THAT(error, HasSubstr(c.error));
      // Left-over bytes would be taken for the start of whatever the link reads next, so a failure
      // has to drain them.
      EXPECT_TRUE(link.incoming.empty()) << "what came after was not read";
    }
  }
}

TEST(ScreenRequestFamily, AutoWaitsBrieflyAtTheFirstAddressOnly) {
  ResponderLink link = Calculator(kTi92, Addressing::kOwnOnly, Picture());
  Screen fetched;
  CalculatorModel answered = kAuto;
  ASSERT_EQ(link.FetchScreen(kAuto, milliseconds(5000), fetched, answered), "");
  // Guards the front() below, which is undefined on an empty list.
  ASSERT_FALSE(link.waits.empty());
  // The silence at the common address is over within kProbeWait; the TI-92
  // then gets the whole wait to start its answer.
  EXPECT_EQ(link.waits.front(), kProbeWait);
  EXPECT_LT(kProbeWait, kAnswerWait);
  // The search looks for the full wait anywhere in the list, because the position depends on how
  // many addresses were tried before the TI-92's.
  EXPECT_NE(std::find(link.waits.begin(), link.waits.end(), milliseconds(5000)), link.waits.end());
  // A shorter wait than the probe's is kept as it is.
  ResponderLink quick = Calculator(kTi92, Addressing::kOwnOnly, Picture());
  ASSERT_EQ(quick.FetchScreen(kAuto, milliseconds(50), fetched, answered), "");
  // The probe's wait is an upper limit: with 50 ms allowed in all, the first wait is 50 ms too.
  EXPECT_EQ(quick.waits.front(), milliseconds(50));
}

TEST(ScreenRequestFamily, ThePictureHoldsWhatTheDisplayShows) {
  struct Case {
    CalculatorModel calculator;
    int width, height;
  };
  // The buffer has the same size for all four, so the two TI-89 rows are the ones that prove the
  // cut: 160 by 100 taken out of 240 by 128.
  for (const Case& c : {Case{kTi89, 160, 100}, Case{kTi89Titanium, 160, 100},
                        Case{kVoyage200, 240, 128}, Case{kTi92, 240, 128}}) {
    SCOPED_TRACE(CalculatorRowOf(c.calculator).name);
    ResponderLink link = Calculator(c.calculator, Addressing::kOwnOnly, Black());
    Picture picture;
    std::string error;
    CalculatorModel answered = kAuto;
    ASSERT_TRUE(RequestScreen(link, c.calculator, picture, error, kAnswerWait, &answered)) << error;
    EXPECT_EQ(answered, c.calculator);
    // Equality covers the size as well as the pixels, so an uncut black picture would fail here.
    EXPECT_EQ(picture, Picture(c.width, c.height, 0x000000));
  }
  // The whole buffer when asked for, whatever the display shows.
  ResponderLink whole = Calculator(kTi89, Addressing::kOwnOnly, Black());
  Picture full;
  std::string fullError;
  // Passing nullptr shows that a caller need not ask who answered. The whole buffer comes back as
  // 240 by 128 black, although the answering TI-89 shows less.
  ASSERT_TRUE(RequestScreen(whole, kAuto, full, fullError, kAnswerWait, nullptr,
                            ScreenPart::kWholeBuffer))
      << fullError;
  EXPECT_EQ(full, Black());
  // A failed request leaves the picture as it was, its size included.
  ResponderLink silent = Calculator(kTi92, Addressing::kOwnOnly, Black());
  // 160 by 128 is neither the whole buffer nor a TI-89's display, so a picture resized before the
  // request failed would be noticed, as would a lost pixel.
  Picture picture(160, 128);
  picture.At(5, 5) = 0x123456;
  const Picture before = picture;
  std::string error;
  // The TI-92 ignores packets to the TI-89's address, which makes this request run out of time.
  EXPECT_FALSE(RequestScreen(silent, kTi89, picture, error, milliseconds(50)));
  EXPECT_EQ(picture, before);
}

TEST(ScreenRequestFamily, TheWindowIsShownTheDisplaysPictureWhole) {
  ResponderLink link = Calculator(kTi89, Addressing::kOwnOnly, Black());
  RecordingView view;
  CalculatorModel answered = kAuto;
  EXPECT_EQ(ShowRequestedScreen(view, link, kAuto, kAnswerWait, &answered), "");
  EXPECT_EQ(answered, kTi89);
  // The picture reaches the window in a single "show" with its own size, not through the "clear"
  // and pixel writes of a received transfer.
  EXPECT_EQ(view.events,
            (std::vector<std::string>{"timer off", "status: " + kRequestingText, "repaint",
                                      "show 160x100", "status: " + kRequestingText + "Done",
                                      "repaint", "pause 1500", "status: " + kWaitingText,
                                      "timer on"}));
  EXPECT_EQ(view.picture, Picture(160, 100, 0x000000));
}

// A link that may say it went away, and an exchange over it that answers
// with a Titanium's screen or fails as told.
class LosableLink : public SilentLink {
 public:
  // An empty reason means the link is still there; the test sets the text to make it go away.
  std::string LostReason() const override { return lost; }
  std::string lost;
};

class TitaniumExchange : public Exchange {
 public:
  // The screen and the answering model are filled in even when `error` is set, so a caller that
  // ignored the error would be caught with a picture it should not use.
  std::string AskForScreen(Link&, CalculatorModel asked, milliseconds, Screen& screen, AnsweringModel& answered,
                           const CutOff&) override {
    this->asked = asked;
    // A black 240 by 128 buffer, larger than the Titanium's display, so that the cut to the
    // display can be seen in the width.
    screen = {240, 128, PixelFormat::kMono1, std::vector<uint8_t>(kLayerBytes, 0xFF)};
    answered = {kTi89Titanium, true};
    return error;
  }
  std::string error;
  CalculatorModel asked = kAuto;
};

TEST(LinkScreenTest, TheExchangeAnswersAndALostLinkIsTheReason) {
  LosableLink backend;
  backend.Open();
  auto owned = std::make_unique<TitaniumExchange>();
  // The reference is taken before the pointer moves into the session. It stays valid as long as
  // the session owns the exchange, and lets the test read `asked` and set `error` afterwards.
  TitaniumExchange& exchange = *owned;
  ScreenSession session(std::move(owned));
  Picture picture;
  std::string error;
  CalculatorModel answered = kAuto;
  ASSERT_TRUE(RequestScreen(session, backend, kTi89Titanium, picture, error, kAnswerWait, &answered)) << error;
  EXPECT_EQ(exchange.asked, kTi89Titanium);
  EXPECT_EQ(answered, kTi89Titanium);
  // The cut to the display applies to a screen fetched through a session as well: 160 wide out of
  // 240.
  EXPECT_EQ(picture.Width(), 160);

  exchange.error = "the calculator did not send its screen";
  // With no reason from the link, the exchange's own error is passed on unchanged.
  EXPECT_FALSE(RequestScreen(session, backend, kAuto, picture, error));
  EXPECT_EQ(error, "the calculator did not send its screen");
  backend.lost = "the SilverLink cable was unplugged";
  EXPECT_FALSE(RequestScreen(session, backend, kAuto, picture, error));
  // The exchange still reports its own error here, but the lost link explains it better and takes
  // its place.
  EXPECT_EQ(error, "the SilverLink cable was unplugged");
}

}  // namespace

}  // namespace lumigrab
