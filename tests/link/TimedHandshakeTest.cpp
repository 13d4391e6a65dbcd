#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "calculator/ModelRegisters.h"
#include "link/HandshakeLink.h"
#include "tests/support/Fakes.h"

namespace lumigrab {

namespace {

using std::chrono::milliseconds;

// Long enough for the model, which answers within a few accesses, and short
// enough that a wait that can only run out does so quickly.
constexpr milliseconds kShortBound{10};

// The handshake link's send and its receive for an exchange.
bool SendByte(Link& link, uint8_t byte) { return link.SendBytes({byte}).empty(); }
int ReceiveByteWithin(Link& link, milliseconds wait) { return link.ReceiveByte(ByteWait::Within(wait)); }

class TimedHandshakeTest : public ::testing::Test {
 protected:
  // The calculator model behind a recorder, on the given pair.
  void AttachModel(int index = 0) {
    link.SelectPort(index);
    quick.SelectPort(index);
  }

  static void ExpectOnlyThePair(const RecordingRegisters& spy, int index) {
    for (const auto& write : spy.writes) {
      EXPECT_EQ(write.address, index == 1 ? kLpt2Data : kLpt1Data);
      EXPECT_TRUE(write.value >= 1 && write.value <= 3) << write.value;
    }
    for (uint16_t address : spy.reads) EXPECT_EQ(address, index == 1 ? kLpt2Status : kLpt1Status);
  }

  ModelRegisters model;
  RecordingRegisters recorder{&model};
  // Waiting for each transition as long as the calculator would, and briefly.
  HandshakeLink link{recorder};
  HandshakeLink quick{recorder, kShortBound};
};

TEST_F(TimedHandshakeTest, SendsBytesLeastSignificantBitFirst) {
  AttachModel();
  const std::vector<uint8_t> bytes = {0x41, 0x00, 0xFF, 0xA5, 0x80, 0x01};
  for (uint8_t byte : bytes) EXPECT_TRUE(SendByte(link, byte)) << int{byte};
  EXPECT_EQ(model.Received(), bytes);
  EXPECT_EQ(model.Calculator().TimeOuts(), 0);
}

TEST_F(TimedHandshakeTest, SendingHoldsLineBForAOneAndLineAForAZeroOnTheChosenPair) {
  for (int index : {0, 1}) {
    ModelRegisters device;
    RecordingRegisters spy(&device);
    HandshakeLink onPair(spy);
    onPair.SelectPort(index);
    ASSERT_TRUE(SendByte(onPair, 0x41));  // the bits 1,0,0,0,0,0,1,0
    // 3 first, to be sure the lines are free; then 2 holds line B (a 1), 1
    // holds line A (a 0), and 3 releases after each answer.
    EXPECT_EQ(spy.DataWrites(),
              (std::vector<uint16_t>{3, 2, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 2, 3, 1, 3}))
        << "pair " << index;
    ExpectOnlyThePair(spy, index);
    EXPECT_EQ(device.DataRegister(), 3);
    EXPECT_EQ(device.Received(), std::vector<uint8_t>{0x41});
  }
}

TEST_F(TimedHandshakeTest, EachWaitOfASendRunsOutAndLeavesTheLinkReleased) {
  struct Case {
    const char* what;
    std::vector<AnswerFault> faults;
    bool calculatorSending;  // holds a line before the PC starts
    size_t writes;           // the first release, then two per bit tried
  };
  const Case cases[] = {
      {"calculator holding a line", {}, true, 1},
      {"no answer to the first bit", {{.bit = 0, .silent = true}}, false, 3},
      {"no answer to the sixth bit", {{.bit = 5, .silent = true}}, false, 13},
      {"first answer never let go", {{.bit = 0, .keepAnswer = true}}, false, 3},
      {"last answer never let go", {{.bit = 7, .keepAnswer = true}}, false, 17},
  };
  for (const Case& c : cases) {
    ModelRegisters device;
    RecordingRegisters spy(&device);
    HandshakeLink onLpt1(spy, kShortBound);
    onLpt1.SelectPort(0);
    device.Calculator().SetAnswerFaults(c.faults);
    if (c.calculatorSending) device.Calculator().Send({0x01});
    EXPECT_FALSE(SendByte(onLpt1, 0x5A)) << c.what;
    EXPECT_EQ(spy.writes.size(), c.writes) << c.what;
    EXPECT_EQ(device.DataRegister(), 3) << c.what;
    EXPECT_TRUE(device.Received().empty()) << c.what;
  }
}

TEST_F(TimedHandshakeTest, SendingFirstLetsGoOfALineAReceptionLeftLow) {
  // A reception leaves its answer (1: line A held) when it is given up
  // while waiting for the calculator to let go of a bit.
  AttachModel();
  quick.WritePort(kLpt1Data, 1);
  EXPECT_TRUE(SendByte(quick, 0x41));
  EXPECT_EQ(model.Received(), std::vector<uint8_t>{0x41});
}

TEST_F(TimedHandshakeTest, NothingIsTouchedWithoutAPairOrWhenTheClaimFails) {
  EXPECT_FALSE(SendByte(quick, 0x12));
  EXPECT_EQ(ReceiveByteWithin(quick, kShortBound), -1);
  recorder.claimProblem = "permission denied";
  quick.SelectPort(0);
  EXPECT_FALSE(SendByte(quick, 0x12));
  EXPECT_EQ(ReceiveByteWithin(quick, kShortBound), -1);
  EXPECT_TRUE(recorder.reads.empty());
  EXPECT_TRUE(recorder.writes.empty());
}

TEST_F(TimedHandshakeTest, ReceivesAsReceiveByteDoes) {
  AttachModel(1);
  const std::vector<uint8_t> bytes = {0x41, 0x00, 0xFF, 0xA5};
  model.Calculator().Send(bytes, {{.bit = 3, .bothLow = true}});
  // The fourth bit of 0x41 is a 0 anyway; both lines low reads as a 0 too.
  for (uint8_t expected : bytes) EXPECT_EQ(ReceiveByteWithin(link, kShortBound), expected);
  const std::vector<uint16_t> writes = recorder.DataWrites();
  ASSERT_EQ(writes.size(), 4u * 16);
  EXPECT_EQ(std::vector<uint16_t>(writes.begin(), writes.begin() + 16),
            (std::vector<uint16_t>{1, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 1, 3, 2, 3}));
  ExpectOnlyThePair(recorder, 1);
  EXPECT_FALSE(model.Calculator().Busy());
}

TEST_F(TimedHandshakeTest, ReceivingWaitsByTheClockNotByAPollCount) {
  // Silences far past ReceiveByte's 20000 polls, before the byte and inside it.
  AttachModel();
  model.Calculator().Send({0xC3}, {{.bit = 0, .stallSteps = 60000}, {.bit = 4, .stallSteps = 60000}});
  EXPECT_EQ(ReceiveByteWithin(link, milliseconds(2000)), 0xC3);
}

TEST_F(TimedHandshakeTest, EachWaitOfAReceiveRunsOutAndLeavesTheLinkReleased) {
  struct Case {
    const char* what;
    SimulatedCalculator::Options options;
    std::vector<BitFault> faults;
    bool sending;
    size_t writes;  // two per bit answered
  };
  const Case cases[] = {
      {"nothing sent", {}, {}, false, 0},
      {"stops before the fourth bit", {}, {{.bit = 3, .stallSteps = INT_MAX}}, true, 6},
      {"never lets go of its line", {.responseDelay = INT_MAX}, {}, true, 2},
  };
  for (const Case& c : cases) {
    ModelRegisters device(c.options);
    RecordingRegisters spy(&device);
    HandshakeLink onLpt2(spy, kShortBound);
    onLpt2.SelectPort(1);
    if (c.sending) device.Calculator().Send({0xFF}, c.faults);
    EXPECT_EQ(ReceiveByteWithin(onLpt2, kShortBound), -1) << c.what;
    EXPECT_EQ(spy.writes.size(), c.writes) << c.what;
    EXPECT_EQ(device.DataRegister(), 3) << c.what;
  }
}

TEST_F(TimedHandshakeTest, BothDirectionsTakeTurnsOnOneLink) {
  // A quick calculator, and one that takes a few accesses for each reaction.
  for (int responseDelay : {0, 8}) {
    ModelRegisters device({.responseDelay = responseDelay});
    HandshakeLink onLpt1(device, kShortBound);
    onLpt1.SelectPort(0);
    device.Calculator().Send({0x5A});
    EXPECT_EQ(ReceiveByteWithin(onLpt1, kShortBound), 0x5A) << responseDelay;
    EXPECT_TRUE(SendByte(onLpt1, 0xA5)) << responseDelay;
    EXPECT_TRUE(SendByte(onLpt1, 0x00)) << responseDelay;
    EXPECT_EQ(device.Received(), (std::vector<uint8_t>{0xA5, 0x00})) << responseDelay;
    device.Calculator().Send({0x3C});
    EXPECT_EQ(onLpt1.ReceiveByte(ByteWait::TransferStart()), 0x3C) << responseDelay;
  }
}

// A calculator played in this process, which moves only when the lines are
// looked at (a few looks a step), and a process held up past the bound now
// and then in the middle of a wait, as on a loaded machine: the held-up time
// is no silence of the calculator's, and every byte still goes through.
class HeldUpNowAndThen : public ModelRegisters {
 public:
  HeldUpNowAndThen() : ModelRegisters({.responseDelay = 8}) {}
  uint16_t Read(uint16_t address) override {
    if (++reads_ % 29 == 0) std::this_thread::sleep_for(2 * kShortBound);
    return ModelRegisters::Read(address);
  }

 private:
  int reads_ = 0;
};

TEST_F(TimedHandshakeTest, AProcessHeldUpPastTheBoundStillSeesTheCalculatorMove) {
  HeldUpNowAndThen device;
  HandshakeLink onLpt1(device, kShortBound);
  onLpt1.SelectPort(0);
  const std::vector<uint8_t> bytes = {0x5A, 0xFF, 0x00};
  for (const uint8_t byte : bytes) EXPECT_TRUE(SendByte(onLpt1, byte)) << int{byte};
  EXPECT_EQ(device.Received(), bytes);
  device.Calculator().Send(bytes);
  for (const uint8_t byte : bytes) EXPECT_EQ(ReceiveByteWithin(onLpt1, kShortBound), byte);
  EXPECT_EQ(device.Calculator().TimeOuts(), 0);
}

}  // namespace

}  // namespace lumigrab
