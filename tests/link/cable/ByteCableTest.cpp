// A link cable that hands over whole bytes, behind ReceiveByte: the reception
// cycle on a scripted cable whose pictures arrive whole, late, cut short or
// not at all, and a cable that cannot be opened or breaks down.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "calculator/SampleScreens.h"
#include "image/LayerEncoding.h"
#include "tests/link/cable/ByteCableFixture.h"
#include "tests/support/Packets.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;
using byte_cable_test::ByteCableTest;

// A two-layer transfer is cut; long after it, a whole three-layer one
// arrives. The cut one must be told and no picture made of it, and the
// next one must arrive whole.
class ByteCableCutTest : public ByteCableTest {
 protected:
  void ExpectTheCutOneToldAndTheNextWhole() {
    const Picture next = SampleScreens()[2].picture;
    cable_->Arrive(20000ms, EncodeTransfer(next, 3));
    CycleUntilDone();
    EXPECT_EQ(StatusTexts(), (std::vector<std::string>{
                                 "Recieving a 2 layer picture...", "Error recieving picture",
                                 "Waiting to recieve...", "Recieving a 3 layer picture...",
                                 "Recieving a 3 layer picture...Done", "Waiting to recieve..."}));
    EXPECT_EQ(view_.picture, NearestGreys(next, 3));
  }
};

TEST_F(ByteCableTest, IdleTicksWaitBrieflyAndChangeNothing) {
  Connect();
  for (int tick = 0; tick < 50; ++tick) Cycle();
  std::vector<std::string> expected;
  for (int tick = 0; tick < 50; ++tick) expected.insert(expected.end(), {"timer off", "timer on"});
  EXPECT_EQ(view_.events, expected);
  EXPECT_EQ(cable_->waits, std::vector<std::chrono::milliseconds>(50, 100ms));
}

TEST_F(ByteCableTest, WholePicturesArrivePixelForPixel) {
  Connect();
  for (const int layers : {1, 2, 3}) {
    const Picture screen = SampleScreens()[static_cast<size_t>(layers - 1)].picture;
    cable_->ArriveAfter(250ms, EncodeTransfer(screen, layers));
    view_.events.clear();
    CycleUntilDone();
    const std::string receiving = "Recieving a " + std::to_string(layers) + " layer picture...";
    EXPECT_EQ(StatusTexts(), (std::vector<std::string>{receiving, receiving + "Done", "Waiting to recieve..."}));
    EXPECT_EQ(view_.picture, NearestGreys(screen, layers)) << layers << " layers";
    Cycle();  // back to idle ticks
  }
  // Inside a transfer each byte may take up to the silence that ends one;
  // idle ticks stay short.
  EXPECT_NE(std::find(cable_->waits.begin(), cable_->waits.end(), ByteCableLink::kTransferSilence),
            cable_->waits.end());
  EXPECT_TRUE(std::all_of(cable_->waits.begin(), cable_->waits.end(), [](auto wait) {
    return wait == 100ms || wait == ByteCableLink::kTransferSilence;
  }));
}

// The calculator stops after 5000 layer bytes, then a late tail of the same
// transfer trickles in that starts like a header: it must not be taken for
// one, and the next picture must arrive whole.
TEST_F(ByteCableCutTest, ATimeOutInsideATransferDrainsItsRestBeforeTheNextPicture) {
  Connect();
  std::vector<uint8_t> cut = EncodeTransfer(SampleScreens()[0].picture, 2);
  cut.resize(3 + 5000);
  cable_->Arrive(0ms, cut);
  // Filled first and then given its start: growing a short vector trips a
  // false array-bounds warning of GCC 12 at -O3.
  std::vector<uint8_t> tail(2000, 0xAA);
  const std::vector<uint8_t> headerLike = {'D', 'S', 1};
  std::copy(headerLike.begin(), headerLike.end(), tail.begin());
  cable_->Arrive(5003ms + 1500ms + 200ms, tail);
  ExpectTheCutOneToldAndTheNextWhole();
}

// The calculator gives a transfer up and starts the next one sooner than it
// would itself give up on the PC: the silence between them ends the first,
// so no picture is made of both. The next one, streaming in during the
// error's pause, cannot be told from the rest of the first and is thrown
// away; the one after arrives whole.
TEST_F(ByteCableCutTest, ATransferBegunAgainAfterASilenceIsNotJoinedToTheCutOne) {
  Connect();
  std::vector<uint8_t> cut = EncodeTransfer(SampleScreens()[1].picture, 2);
  cut.resize(3 + 1000);
  cable_->Arrive(0ms, cut);
  const auto silence = ByteCableLink::kTransferSilence + 300ms;
  static_assert(ByteCableLink::kTransferSilence + 300ms < kCalculatorPatience);
  cable_->Arrive(1003ms + silence, EncodeTransfer(SampleScreens()[0].picture, 1));
  ExpectTheCutOneToldAndTheNextWhole();
}

// A rejected header leaves the rest of its transfer streaming in, bytes that
// would pass for a two-layer header; they are thrown away, not read as one.
TEST_F(ByteCableTest, ARejectedHeadersRestIsDrainedNotReadAsAHeader) {
  Connect();
  std::vector<uint8_t> rejected(3000, 0x55);
  const std::vector<uint8_t> start = {'D', 'S', 4, 0, 0, 2};
  std::copy(start.begin(), start.end(), rejected.begin());
  cable_->Arrive(0ms, rejected);
  const Picture next = SampleScreens()[1].picture;
  cable_->Arrive(6000ms, EncodeTransfer(next, 1));

  CycleUntilDone();
  EXPECT_EQ(StatusTexts(), (std::vector<std::string>{
                               "Error recieving picture", "Waiting to recieve...",
                               "Recieving a 1 layer picture...", "Recieving a 1 layer picture...Done",
                               "Waiting to recieve..."}));
  EXPECT_EQ(view_.picture, NearestGreys(next, 1));
}

// A clean end leaves nothing to drain: a picture sent soon after the pause is
// received from its first byte.
TEST_F(ByteCableTest, APictureRightAfterTheLastOneIsNotThrownAway) {
  Connect();
  const std::vector<uint8_t> first = EncodeTransfer(SampleScreens()[0].picture, 1);
  cable_->Arrive(0ms, first);
  const Picture second = SampleScreens()[1].picture;
  cable_->Arrive(std::chrono::milliseconds(first.size()) + 1500ms + 20ms, EncodeTransfer(second, 2));

  CycleUntilDone();
  CycleUntilDone();
  EXPECT_EQ(StatusTexts(), (std::vector<std::string>{
                               "Recieving a 1 layer picture...", "Recieving a 1 layer picture...Done",
                               "Waiting to recieve...", "Recieving a 2 layer picture...",
                               "Recieving a 2 layer picture...Done", "Waiting to recieve..."}));
  EXPECT_EQ(view_.picture, NearestGreys(second, 2));
}

TEST_F(ByteCableTest, ACableThatCannotBeOpenedIsReportedAndTriedAgain) {
  cable_->name = "SilverLink";
  cable_->openProblem = "no SilverLink cable is plugged in (no USB device 0451:e001)";
  Connect();
  EXPECT_EQ(Problem(), "no SilverLink cable is plugged in (no USB device 0451:e001)");
  EXPECT_EQ(Description(), "");
  EXPECT_EQ(ReceiveByte(), -1);
  EXPECT_TRUE(cable_->waits.empty());  // nothing asked of a cable that is not open

  // Opening again tries again; once open, the cable stays open.
  cable_->openProblem.clear();
  Connect();
  EXPECT_EQ(Problem(), "");
  EXPECT_EQ(Description(), "the SilverLink cable on /dev/ttyS0");
  Connect();
  EXPECT_EQ(cable_->opens, 2);
  EXPECT_EQ(Description(), "the SilverLink cable on /dev/ttyS0");
}

}  // namespace

}  // namespace lumigrab
