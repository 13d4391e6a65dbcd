// A byte cable pulled out while open, on the scripted cable and the test's
// clock: the link says it was unplugged, tries to open it again only now and
// then while it is away, opens it by itself once it is back or at once when
// its entry is chosen again, and then receives as before.
#include <gtest/gtest.h>

#include "calculator/SampleScreens.h"
#include "image/LayerEncoding.h"
#include "tests/link/cable/ByteCableFixture.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;
using byte_cable_test::ByteCableTest;

class ByteCableLostTest : public ByteCableTest {
 protected:
  // Ticks of the window's timer, `spacing` of the clock apart.
  void Ticks(int count, std::chrono::milliseconds spacing = 100ms) {
    for (int tick = 0; tick < count; ++tick) {
      now_ += spacing;
      Cycle();
    }
  }
  void PullOut() {
    Connect();
    cable_->unplugOnReceive = true;
    cable_->openProblem = "no GrayLink here";
    Cycle();
    ASSERT_EQ(LostLinkText(), "the GrayLink cable was unplugged");
    ASSERT_EQ(LostLinkStatus(), "No access to GrayLink: the cable was unplugged");
  }
  void ExpectAWholePicture() {
    const Picture screen = SampleScreens()[1].picture;
    cable_->ArriveAfter(10ms, EncodeTransfer(screen, 2));
    CycleUntilDone();
    EXPECT_EQ(view_.picture, NearestGreys(screen, 2));
  }
};

TEST_F(ByteCableLostTest, WhileAwayItIsTriedOnlyEveryHalfSecondAndOpensOnceBack) {
  PullOut();
  const int opensBefore = cable_->opens;
  Ticks(40);  // four seconds of ticks
  EXPECT_EQ(LostLinkText(), "the GrayLink cable was unplugged");
  EXPECT_GE(cable_->opens - opensBefore, 7);
  EXPECT_LE(cable_->opens - opensBefore, 8);
  EXPECT_EQ(link_->SendBytes({1, 2}), "the GrayLink cable was unplugged");
  EXPECT_TRUE(cable_->sent.empty());

  cable_->openProblem.clear();
  Ticks(6);
  EXPECT_EQ(LostLinkText(), "");
  EXPECT_EQ(LostLinkStatus(), "");
  EXPECT_EQ(Problem(), "");
  ExpectAWholePicture();
}

TEST_F(ByteCableLostTest, OpeningAgainOpensAtOnceOrSaysWhyNot) {
  PullOut();
  Connect();  // still away: the opening's own reason, no longer "unplugged"
  EXPECT_EQ(Problem(), "no GrayLink here");
  EXPECT_EQ(LostLinkText(), "");

  cable_->openProblem.clear();
  Connect();
  EXPECT_EQ(Problem(), "");
  EXPECT_EQ(LostLinkText(), "");
  ExpectAWholePicture();
}

// A cable that breaks down but is still there is no unplugged cable: it
// stays open and nothing is said of it beyond the failed transfer.
TEST_F(ByteCableLostTest, ABrokenCableThatIsStillThereIsNotLost) {
  Connect();
  cable_->broken = true;
  Ticks(5);
  EXPECT_EQ(LostLinkText(), "");
  EXPECT_EQ(cable_->opens, 1);
}

}  // namespace

}  // namespace lumigrab
