#include <gtest/gtest.h>

#include <algorithm>

#include "device/ModelPortBackend.h"
#include "link/Port.h"
#include "tests/core/Fakes.h"

namespace {

class PortTest : public PortStateTest {
 protected:
  // The calculator model behind a recorder, on LPT1.
  void AttachModel() {
    UsePortBackend(&recorder);
    SelectPort(0);
  }

  ModelPortBackend model;
  RecordingBackend recorder{&model};
};

TEST_F(PortTest, SelectPortChoosesKnownPairsAndIgnoresOtherIndexes) {
  struct Case {
    std::vector<int> indexes;
    uint16_t status, data;
  };
  const Case cases[] = {
      {{0}, 0x379, 0x378},
      {{1}, 0x279, 0x278},
      {{0, 2}, 0x379, 0x378},
      {{0, -1}, 0x379, 0x378},
      {{1, 0}, 0x379, 0x378},
      {{-1}, 0, 0},
  };
  for (const Case& c : cases) {
    Reset();
    for (int index : c.indexes) SelectPort(index);
    EXPECT_EQ(StatusPort, c.status) << "after " << c.indexes.size() << " choices";
    EXPECT_EQ(DataPort, c.data);
  }
}

TEST_F(PortTest, OnlyTheFourRegistersEverReachTheBackend) {
  UsePortBackend(&recorder);
  for (uint16_t address : {0x000, 0x080, 0x377, 0x37A, 0x3BC, 0x27A, 0xFFFF}) {
    EXPECT_EQ(ReadPort(address), 0xFFFF) << std::hex << address;
    WritePort(address, 3);
  }
  EXPECT_TRUE(recorder.reads.empty());
  EXPECT_TRUE(recorder.writes.empty());

  for (uint16_t address : {0x378, 0x379, 0x278, 0x279}) {
    ReadPort(address);
    WritePort(address, 3);
  }
  EXPECT_EQ(recorder.reads, (std::vector<uint16_t>{0x378, 0x379, 0x278, 0x279}));
  EXPECT_EQ(recorder.writes.size(), 4u);
}

TEST_F(PortTest, ReceivesBytesLeastSignificantBitFirst) {
  AttachModel();
  // 0x41 goes out as the bits 1,0,0,0,0,0,1,0.
  const std::vector<uint8_t> bytes = {0x41, 0x00, 0xFF, 0xA5, 0x80, 0x01};
  model.Device().Send(bytes);
  for (uint8_t expected : bytes) EXPECT_EQ(ReceiveByte(), expected);
  EXPECT_FALSE(model.Device().Busy());
}

TEST_F(PortTest, AnswersEachBitOnTheOtherLineThenReleases) {
  AttachModel();
  model.Device().Send({0x41});
  ASSERT_EQ(ReceiveByte(), 0x41);
  // 1 answers a 1 bit, 2 a 0 bit, and 3 follows every answer.
  EXPECT_EQ(recorder.DataWrites(),
            (std::vector<uint16_t>{1, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 1, 3, 2, 3}));
  for (const auto& write : recorder.writes) EXPECT_EQ(write.address, 0x378);
  EXPECT_EQ(model.DataRegister(), 3);
}

TEST_F(PortTest, IdleLineTimesOutAfter20001CountedPollsWithoutWriting) {
  AttachModel();
  EXPECT_EQ(ReceiveByte(), -1);
  // One uncounted first read, then 20001 counted polls.
  EXPECT_EQ(recorder.reads.size(), 20002u);
  EXPECT_TRUE(recorder.writes.empty());
  EXPECT_EQ(model.DataRegister(), 3);
}

TEST_F(PortTest, PollCountRunsAcrossAllEightBits) {
  // Each bit waits well under the limit on its own; what matters is the sum.
  struct Case {
    int stallPerBit;
    int expected;
  };
  for (const Case c : {Case{2400, 0x5A}, Case{2600, -1}}) {
    Reset();
    ModelPortBackend device;
    UsePortBackend(&device);
    SelectPort(1);
    std::vector<BitFault> faults;
    for (size_t bit = 0; bit < 8; ++bit) faults.push_back({.bit = bit, .stallSteps = c.stallPerBit});
    device.Device().Send({0x5A}, faults);
    EXPECT_EQ(ReceiveByte(), c.expected) << c.stallPerBit << " steps of silence per bit";
  }
}

TEST_F(PortTest, BothLinesLowIsReadAsAZeroBit) {
  AttachModel();
  model.Device().Send({0xFF}, {{.bit = 3, .bothLow = true}});
  EXPECT_EQ(ReceiveByte(), 0xF7);
  EXPECT_NE(std::find(recorder.readValues.begin(), recorder.readValues.end(), 0xFFCF),
            recorder.readValues.end());
  EXPECT_EQ(recorder.DataWrites()[6], 2);  // the fourth bit's answer
}

TEST_F(PortTest, TimeOutWhileWaitingForReleaseLeavesTheAnswerInPlace) {
  // Line B held low for good: a 1 bit that is never released.
  RecordingBackend stuck;
  stuck.status = 0xFFDF;
  UsePortBackend(&stuck);
  SelectPort(0);
  EXPECT_EQ(ReceiveByte(), -1);
  EXPECT_EQ(stuck.DataWrites(), std::vector<uint16_t>{1});
  EXPECT_EQ(stuck.reads.size(), 20002u);  // first read, then 20001 counted polls
}

TEST_F(PortTest, NoAccessWithoutAPairOrWhenTheClaimFails) {
  UsePortBackend(&recorder);
  EXPECT_EQ(ReceiveByte(), -1);  // no pair chosen yet
  EXPECT_TRUE(recorder.claims.empty());

  recorder.claimProblem = "permission denied";
  SelectPort(1);
  EXPECT_EQ(recorder.claims, std::vector<uint16_t>{0x278});
  EXPECT_EQ(PortProblem(), "permission denied");
  EXPECT_EQ(NoAccessText(), "No access to LPT2: permission denied");
  EXPECT_EQ(ReceiveByte(), -1);
  EXPECT_TRUE(recorder.reads.empty());
  EXPECT_TRUE(recorder.writes.empty());

  recorder.claimProblem.clear();
  SelectPort(0);
  EXPECT_EQ(PortProblem(), "");
  EXPECT_EQ(NoAccessText(), "");
  EXPECT_EQ(ReceiveByte(), -1);  // idle line, but this time it was polled
  EXPECT_FALSE(recorder.reads.empty());
}

}  // namespace
