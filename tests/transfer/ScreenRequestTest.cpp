/*
 * Tests the screen request first against a scripted byte link, then through the bit handshake
 * against the calculator model. The PC sends a request, reads an acknowledgement and a data packet
 * with its checksum, then acknowledges it or asks for it again, giving up after three bad ones.
 * The script makes each way of failing exact, byte by byte; the model shows that the same exchange
 * works on port registers and shares the link with ordinary transfers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <deque>
#include <memory>

#include "calculator/ModelRegisters.h"
#include "image/LayerEncoding.h"
#include "link/HandshakeLink.h"
#include "tests/support/ByteLinks.h"
#include "tests/support/Fakes.h"
#include "tests/support/Packets.h"
#include "transfer/ReceptionCycle.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

using std::chrono::milliseconds;
using ::testing::HasSubstr;

// A calculator on a script: it takes the first `sendsTaken` bytes the PC
// sends and hands out `incoming` in order whatever the PC says, then is silent.
class ScriptedLink : public ByteByByteLink {
 public:
  // Counts bytes, not packets: 4 lets the request through and stops at the PC's next byte, 5 stops
  // one byte into the packet after it. INT_MAX is as good as no limit.
  int sendsTaken = INT_MAX;
  std::deque<uint8_t> incoming;
  Bytes sent;

 protected:
  bool SendOne(uint8_t byte) override {
    // A refused byte is not recorded, so `sent` holds just what the calculator took.
    if (sendsTaken <= 0) return false;
    --sendsTaken;
    sent.push_back(byte);
    return true;
  }
  // The wait is ignored and an empty script gives -1 at once, so the cases of silence cost no
  // time.
  int ReceiveOne(milliseconds) override {
    if (incoming.empty()) return -1;
    const int byte = incoming.front();
    incoming.pop_front();
    return byte;
  }
};

// A screen whose bytes all differ in neighbours and whose sum passes 0xFFFF.
Bytes TestScreen() {
  Bytes screen(kLayerBytes);
  // Neighbours differ by 37 or 38. Without i / 256 the pattern would repeat every 256 bytes; with
  // it, byte 0 is 0 and byte 256 is 1, so data shifted by a whole block is noticed too.
  for (int i = 0; i < kLayerBytes; ++i) screen[i] = static_cast<uint8_t>(i * 37 + i / 256);
  return screen;
}

// The data packet, its checksum off by `checksumError`.
Bytes DataPacket(const Bytes& screen, int checksumError = 0) {
  // Starting the sum at the error shifts the checksum and leaves the data intact, so only the
  // checksum can give a bad packet away.
  int sum = checksumError;
  for (uint8_t byte : screen) sum += byte;
  // Length and checksum go low byte first: 00 0F is 0x0F00, or 3840, the size of one layer.
  return Bytes{0x89, 0x15, 0x00, 0x0F} + screen +
         Bytes{uint8_t(sum & 0xFF), uint8_t((sum >> 8) & 0xFF)};
}

TEST(ScreenRequest, ExchangeWithAScriptedCalculator) {
  const Bytes screen = TestScreen();
  const Bytes good = DataPacket(screen);
  const Bytes bad = DataPacket(screen, 1);
  struct Case {
    const char* what;
    Bytes incoming;
    int sendsTaken;
    Bytes sent;         // what the PC must have sent
    const char* error;  // part of the reason; nullptr: success
  };
  // `incoming` is all the calculator will ever say and `sent` all the PC may have said. With three
  // bad packets the PC asks again twice, then stops: the good fourth packet must be neither used
  // nor acknowledged. In the case cut at 4 + 1000, the 4 are the packet's header, which is why the
  // message counts 1000 bytes.
  const Case cases[] = {
      {"a good screen", kCalculatorAck + good, INT_MAX, kRequest + kPcAck, nullptr},
      {"a bad checksum, then good", kCalculatorAck + bad + good, INT_MAX,
       kRequest + kResend + kPcAck, nullptr},
      {"good on the last try", kCalculatorAck + bad + bad + good, INT_MAX,
       kRequest + kResend + kResend + kPcAck, nullptr},
      {"bad every time", kCalculatorAck + bad + bad + bad + good, INT_MAX,
       kRequest + kResend + kResend, "bad checksum 3 times"},
      {"silence", {}, INT_MAX, kRequest, "did not answer"},
      {"another command", Bytes{0x89, 0x36, 0x00, 0x01, 0x23}, INT_MAX, kRequest, "89 36 00 01"},
      {"another machine", Bytes{0x88, 0x56, 0x00, 0x00} + good, INT_MAX, kRequest, "88 56 00 00"},
      {"silence after the acknowledgement", kCalculatorAck, INT_MAX, kRequest,
       "did not send its screen"},
      {"an acknowledgement for a screen", kCalculatorAck + kCalculatorAck, INT_MAX, kRequest,
       "89 56 00 00 instead of its screen"},
      {"a screen of the wrong size", kCalculatorAck + Bytes{0x89, 0x15, 0x00, 0x0E} + screen,
       INT_MAX, kRequest, "89 15 00 0E"},
      {"cut short in the screen", kCalculatorAck + Prefix(good, 4 + 1000), INT_MAX, kRequest,
       "after 1000 of 3840"},
      {"cut short in the checksum", kCalculatorAck + Prefix(good, good.size() - 1), INT_MAX,
       kRequest, "checksum did not arrive"},
      {"request not taken", kCalculatorAck + good, 0, {}, "did not take the screen request"},
      {"request taken in part", kCalculatorAck + good, 2, Prefix(kRequest, 2),
       "did not take the screen request"},
      {"acknowledgement not taken", kCalculatorAck + good, 4, kRequest, "acknowledgement"},
      {"resend request not taken", kCalculatorAck + bad + good, 5, kRequest + Prefix(kResend, 1),
       "resend"},
  };
  for (const Case& c : cases) {
    ScriptedLink link;
    link.incoming.assign(c.incoming.begin(), c.incoming.end());
    link.sendsTaken = c.sendsTaken;
    auto layers = std::make_unique<LayerBuffer>();
    const std::string error = ReceiveScreen(link, *layers);
    EXPECT_EQ(link.sent, c.sent) << c.what;
    if (c.error == nullptr) {
      EXPECT_EQ(error, "") << c.what;
      // A screen is one layer, so just the first kLayerBytes of the buffer are compared.
      EXPECT_EQ(Bytes(layers->begin(), layers->begin() + kLayerBytes), screen) << c.what;
    } else {
      EXPECT_THAT(error, HasSubstr(c.error)) << c.what;
      // What the calculator still had to say is read, not left for the next cycle.
      EXPECT_TRUE(link.incoming.empty()) << c.what;
    }
  }
}

TEST(ScreenRequest, ChecksumIsTheSixteenBitSumOfTheData) {
  // All 0xFF sums to 0xEF100: only the low 16 bits are sent.
  const Bytes screen(kLayerBytes, 0xFF);
  const Bytes packet = DataPacket(screen);
  // 3840 * 255 = 979200 = 0xEF100. The low 16 bits, 0xF100, travel as 00 F1; this checks the
  // helper itself before the packet it built is used on the code under test.
  ASSERT_EQ(Bytes(packet.end() - 2, packet.end()), (Bytes{0x00, 0xF1}));
  ScriptedLink link;
  const Bytes incoming = kCalculatorAck + packet;
  link.incoming.assign(incoming.begin(), incoming.end());
  Picture picture;
  std::string error;
  ASSERT_TRUE(RequestScreen(link, CalculatorModel::kTi92, picture, error)) << error;
  Picture black;
  black.Fill(0x000000);
  EXPECT_EQ(picture, black);
}

TEST(ScreenRequest, TheWindowSeesItLikeAOneLayerTransfer) {
  const Bytes screen = TestScreen();
  struct Case {
    Bytes incoming;
    std::vector<std::string> events;
  };
  // The second script stops after the acknowledgement, so the request fails. The window then gets
  // the error text and no "show", but the same pause, waiting text and timer restart as after a
  // success.
  const Case cases[] = {
      {kCalculatorAck + DataPacket(screen),
       {"timer off", "status: " + kRequestingText, "repaint", "show 240x128",
        "status: " + kRequestingText + "Done", "repaint", "pause 1500", "status: " + kWaitingText,
        "timer on"}},
      {kCalculatorAck,
       {"timer off", "status: " + kRequestingText, "repaint", "status: " + kErrorText, "repaint",
        "pause 1500", "status: " + kWaitingText, "timer on"}},
  };
  for (const Case& c : cases) {
    ScriptedLink link;
    link.incoming.assign(c.incoming.begin(), c.incoming.end());
    RecordingView view;
    view.picture.At(3, 3) = 0x555555;  // the last picture, which a failure keeps
    Picture expected = view.picture;
    const std::string error = ShowRequestedScreen(view, link, CalculatorModel::kTi92);
    EXPECT_EQ(view.events, c.events);
    if (error.empty()) {
      // On success the expected picture is built from the raw bytes with RenderLayers, starting
      // from white. On failure it stays the copy made before the request, marked pixel included.
      expected.Fill(kWhite);
      auto layers = std::make_unique<LayerBuffer>();
      std::copy(screen.begin(), screen.end(), layers->begin());
      RenderLayers([&](int x, int y, uint32_t colour) { expected.At(x, y) = colour; }, 1, *layers);
    }
    EXPECT_EQ(view.picture, expected) << (error.empty() ? "success" : error);
  }
}

// The whole exchange through the bit handshake, against the calculator model.
class ScreenRequestOnThePort : public ::testing::Test {
 protected:
  void SetUp() override {
    link.SelectPort(1);
    // Bands of four greys: at x = 3, y = 5 the value is (1 + 1) % 4 = 2, giving 0x808080. One
    // layer cannot hold four greys, so the tests must compare with the reduced screen, not with
    // this one.
    for (int x = 0; x < kPictureWidth; ++x)
      for (int y = 0; y < kPictureHeight; ++y) screen.At(x, y) = ((x / 3 + y / 5) % 4) * 0x404040;
    model.Responder().SetScreen(screen);
  }

  ModelRegisters model;
  // The recorder sits between link and model and notes each register write. Each of the three
  // refers to the one before it, so the order of declaration matters.
  RecordingRegisters recorder{&model};
  Picture screen;
  HandshakeLink link{recorder, milliseconds(50)};

  bool SendByte(uint8_t byte) { return link.SendBytes({byte}).empty(); }
  // Gives the byte, or a negative number when none came within the wait.
  int ReceiveByteWithin(milliseconds wait) { return link.ReceiveByte(ByteWait::Within(wait)); }
};

TEST_F(ScreenRequestOnThePort, ShowsTheScreenReducedToOneLayer) {
  // The first round is clean and the second has one bad checksum, so the model sends 1 + 2 = 3
  // screens and gets 2 acknowledgements. The fault wears off by itself after one packet.
  for (bool badChecksumOnce : {false, true}) {
    if (badChecksumOnce) model.Responder().FailChecksumOnce();
    Picture picture;
    std::string error;
    ASSERT_TRUE(RequestScreen(link, CalculatorModel::kTi92, picture, error, milliseconds(50))) << error;
    EXPECT_EQ(picture, NearestGreys(screen, 1));
  }
  EXPECT_EQ(model.Responder().ScreensSent(), 3);  // one resend
  EXPECT_EQ(model.Responder().ScreensAcknowledged(), 2);
  // Over both requests the PC may write to the data register alone, and only the values 1 to 3. It
  // must end at 3, the same resting value that is expected after a failed request.
  for (const auto& write : recorder.writes) {
    EXPECT_EQ(write.address, 0x278);
    EXPECT_TRUE(write.value >= 1 && write.value <= 3) << write.value;
  }
  EXPECT_EQ(model.DataRegister(), 3);
  EXPECT_EQ(model.Calculator().TimeOuts(), 0);
  EXPECT_FALSE(model.InExchange());
}

TEST_F(ScreenRequestOnThePort, TheModelSaysWhileAnExchangeIsUnderWay) {
  EXPECT_FALSE(model.InExchange());
  ASSERT_TRUE(SendByte(0x09));
  EXPECT_TRUE(model.InExchange());  // a packet begun
  for (uint8_t byte : {0x6D, 0x00, 0x00}) ASSERT_TRUE(SendByte(byte));
  // Acknowledgement and screen received, and not yet answered.
  for (size_t i = 0; i < 4 + 4 + kLayerBytes + 2; ++i)
    ASSERT_GE(ReceiveByteWithin(milliseconds(50)), 0) << "byte " << i;
  EXPECT_TRUE(model.InExchange());
  for (uint8_t byte : kPcAck) ASSERT_TRUE(SendByte(byte));
  EXPECT_FALSE(model.InExchange());
}

TEST_F(ScreenRequestOnThePort, PicturesStillArriveBeforeAndAfterARequest) {
  Picture shown;
  std::string error;
  for (int round = 0; round < 2; ++round) {
    Picture sent;
    // The black pixel moves with the round, so a picture left over from the first round cannot
    // pass for the second. Both colours used are ones that two layers carry exactly.
    sent.At(round, 7) = 0x000000;
    sent.At(200, 100) = 0xAAAAAA;
    model.Calculator().Send(EncodeTransfer(sent, 2));
    RecordingView view;
    ReceptionCycle(view, link);
    EXPECT_EQ(view.picture, sent) << "round " << round;
    ASSERT_TRUE(RequestScreen(link, CalculatorModel::kTi92, shown, error, milliseconds(50))) << error;
    EXPECT_EQ(shown, NearestGreys(screen, 1));
  }
}

TEST_F(ScreenRequestOnThePort, ACalculatorThatDoesNotListenIsAnError) {
  // The calculator stays silent from the very first bit, so not one byte of the request gets
  // through.
  model.Calculator().SetAnswerFaults({{.bit = 0, .silent = true}});
  Picture picture;
  picture.At(1, 1) = 0x000000;
  const Picture before = picture;
  std::string error;
  EXPECT_FALSE(RequestScreen(link, CalculatorModel::kTi92, picture, error, milliseconds(50)));
  EXPECT_THAT(error, HasSubstr("did not take the screen request"));
  EXPECT_EQ(picture, before);
  EXPECT_TRUE(model.Received().empty());
  // Giving up must put the register back to 3, or the half-sent bit would stay on the line and
  // disturb the next exchange.
  EXPECT_EQ(model.DataRegister(), 3);
}

}  // namespace

}  // namespace lumigrab
