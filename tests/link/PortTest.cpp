#include <gtest/gtest.h>

#include <algorithm>

#include "calculator/ModelRegisters.h"
#include "link/HandshakeLink.h"
#include "tests/support/Fakes.h"

namespace lumigrab {

namespace {

// One byte of a transfer, as the reception cycle asks for it.
int ReceiveByte(Link& link) { return link.ReceiveByte(ByteWait::NextByte()); }

class PortTest : public ::testing::Test {
 protected:
  // The calculator model behind a recorder, on LPT1.
  void AttachModel() { link.SelectPort(0); }

  ModelRegisters model;
  RecordingRegisters recorder{&model};
  HandshakeLink link{recorder};
};

TEST_F(PortTest, SelectPortChoosesKnownPairsAndIgnoresOtherIndexes) {
  // The pair chosen is the one claimed, and the one whose status register a
  // reception polls.
  struct Case {
    std::vector<int> indexes;
    std::vector<uint16_t> claims;
    uint16_t status;  // 0: no reception, no pair chosen
  };
  const Case cases[] = {
      {{0}, {0x378}, 0x379},
      {{1}, {0x278}, 0x279},
      {{0, 2}, {0x378}, 0x379},
      {{0, -1}, {0x378}, 0x379},
      {{1, 0}, {0x278, 0x378}, 0x379},
      {{-1}, {}, 0},
  };
  for (const Case& c : cases) {
    RecordingRegisters registers;
    HandshakeLink fresh(registers);
    for (int index : c.indexes) fresh.SelectPort(index);
    EXPECT_EQ(registers.claims, c.claims) << "after " << c.indexes.size() << " choices";
    EXPECT_EQ(ReceiveByte(fresh), -1);
    if (c.status == 0) {
      EXPECT_TRUE(registers.reads.empty());
      EXPECT_FALSE(fresh.IsOpen());
    } else {
      ASSERT_FALSE(registers.reads.empty());
      EXPECT_EQ(registers.reads.front(), c.status);
      EXPECT_TRUE(fresh.IsOpen());
      EXPECT_EQ(fresh.Pair(), c.status == 0x379 ? 0 : 1);
    }
  }
}

TEST_F(PortTest, OnlyTheFourRegistersEverReachTheRegisters) {
  for (uint16_t address : {0x000, 0x080, 0x377, 0x37A, 0x3BC, 0x27A, 0xFFFF}) {
    EXPECT_EQ(link.ReadPort(address), 0xFFFF) << std::hex << address;
    link.WritePort(address, 3);
  }
  EXPECT_TRUE(recorder.reads.empty());
  EXPECT_TRUE(recorder.writes.empty());

  for (uint16_t address : {0x378, 0x379, 0x278, 0x279}) {
    link.ReadPort(address);
    link.WritePort(address, 3);
  }
  EXPECT_EQ(recorder.reads, (std::vector<uint16_t>{0x378, 0x379, 0x278, 0x279}));
  EXPECT_EQ(recorder.writes.size(), 4u);
}

TEST_F(PortTest, ReceivesBytesLeastSignificantBitFirst) {
  AttachModel();
  // 0x41 goes out as the bits 1,0,0,0,0,0,1,0.
  const std::vector<uint8_t> bytes = {0x41, 0x00, 0xFF, 0xA5, 0x80, 0x01};
  model.Calculator().Send(bytes);
  for (uint8_t expected : bytes) EXPECT_EQ(ReceiveByte(link), expected);
  EXPECT_FALSE(model.Calculator().Busy());
}

TEST_F(PortTest, AnswersEachBitOnTheOtherLineThenReleases) {
  AttachModel();
  model.Calculator().Send({0x41});
  ASSERT_EQ(ReceiveByte(link), 0x41);
  // 1 answers a 1 bit, 2 a 0 bit, and 3 follows every answer.
  EXPECT_EQ(recorder.DataWrites(),
            (std::vector<uint16_t>{1, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 1, 3, 2, 3}));
  for (const auto& write : recorder.writes) EXPECT_EQ(write.address, 0x378);
  EXPECT_EQ(model.DataRegister(), 3);
}

TEST_F(PortTest, IdleLineTimesOutAfter20001CountedPollsWithoutWriting) {
  AttachModel();
  EXPECT_EQ(ReceiveByte(link), -1);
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
    ModelRegisters device;
    HandshakeLink onLpt2(device);
    onLpt2.SelectPort(1);
    std::vector<BitFault> faults;
    for (size_t bit = 0; bit < 8; ++bit) faults.push_back({.bit = bit, .stallSteps = c.stallPerBit});
    device.Calculator().Send({0x5A}, faults);
    EXPECT_EQ(ReceiveByte(onLpt2), c.expected) << c.stallPerBit << " steps of silence per bit";
  }
}

// Answers each status read from a script of line states and logs every
// access in order: "r" for a read, the value for a write.
class ScriptedRegisters : public Registers {
 public:
  struct Run {
    uint8_t lines;  // 0x00, 0x10, 0x20 or 0x30
    int reads;      // how many reads see it
  };
  explicit ScriptedRegisters(std::vector<Run> script) : script_(std::move(script)) {}

  std::string Claim(uint16_t) override { return {}; }
  uint16_t Read(uint16_t) override {
    log += "r";
    while (next_ < script_.size() && script_[next_].reads == 0) ++next_;
    if (next_ == script_.size()) return kOtherBits | 0x30;  // idle once the script is done
    --script_[next_].reads;
    return kOtherBits | script_[next_].lines;
  }
  void Write(uint16_t, uint16_t value) override { log += std::to_string(value); }

  std::string log;

 private:
  // The status bits the handshake does not use, all set: only 0x30 may count.
  static constexpr uint16_t kOtherBits = 0xFFCF;
  std::vector<Run> script_;
  std::size_t next_ = 0;
};

TEST_F(PortTest, ThreeReadsSettleTheLinesAfterEachBit) {
  // 0xA5 goes out as 1,0,1,0,0,1,0,1. What the lines show during the three
  // settling reads would start a 0 bit if it were taken for the next bit.
  std::vector<ScriptedRegisters::Run> script;
  std::string expectedLog;
  for (int bit = 0; bit < 8; ++bit) {
    const bool one = (0xA5 >> bit) & 1;
    script.push_back({static_cast<uint8_t>(one ? 0x10 : 0x20), 1});  // the bit starts
    script.push_back({0x30, 1});                                      // the line is released
    script.push_back({0x00, 3});                                      // noise while settling
    expectedLog += one ? "r1r3rrr" : "r2r3rrr";
  }
  ScriptedRegisters backend(script);
  HandshakeLink scripted(backend);
  scripted.SelectPort(0);
  EXPECT_EQ(ReceiveByte(scripted), 0xA5);
  EXPECT_EQ(backend.log, expectedLog);
}

TEST_F(PortTest, AByteMayTakeTwentyThousandCountedPollsButNotOneMore) {
  // Per bit: reads that find both lines idle before it starts, and reads that
  // find the line not yet released after the answer. Each of them is one
  // counted poll (the first read of each wait is not counted, the read that
  // ends it is), so the sum over the byte is the poll count.
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> waits;  // idle reads, unreleased reads; per bit from bit 0
    int expected;
  };
  const Case cases[] = {
      {"20000 idle before the first bit", {{20000, 0}}, 0xFF},
      {"20001 idle before the first bit", {{20001, 0}}, -1},
      {"20000 waiting for a release", {{0, 20000}}, 0xFF},
      {"20001 waiting for a release", {{0, 20001}}, -1},
      {"20000 split between the first and the last bit",
       {{10000, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 10000}}, 0xFF},
      {"20001 split between the first and the last bit",
       {{10000, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 10001}}, -1},
      {"2500 in each bit",
       {{1250, 1250}, {1250, 1250}, {1250, 1250}, {1250, 1250}, {1250, 1250}, {1250, 1250},
        {1250, 1250}, {1250, 1250}}, 0xFF},
      {"2500 in each bit and one more in the last",
       {{1250, 1250}, {1250, 1250}, {1250, 1250}, {1250, 1250}, {1250, 1250}, {1250, 1250},
        {1250, 1250}, {1250, 1251}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ScriptedRegisters::Run> script;
    for (int bit = 0; bit < 8; ++bit) {
      const auto [idle, unreleased] =
          bit < static_cast<int>(c.waits.size()) ? c.waits[bit] : std::pair{0, 0};
      script.push_back({0x30, idle});
      script.push_back({0x10, 1 + unreleased});  // a 1 bit, then the answer not yet released
      script.push_back({0x30, 1 + 3});           // released, then the settling reads
    }
    ScriptedRegisters backend(script);
    HandshakeLink scripted(backend);
    scripted.SelectPort(0);
    EXPECT_EQ(ReceiveByte(scripted), c.expected);
  }
}

TEST_F(PortTest, BothLinesLowIsReadAsAZeroBit) {
  AttachModel();
  model.Calculator().Send({0xFF}, {{.bit = 3, .bothLow = true}});
  EXPECT_EQ(ReceiveByte(link), 0xF7);
  EXPECT_NE(std::find(recorder.readValues.begin(), recorder.readValues.end(), 0xFFCF),
            recorder.readValues.end());
  EXPECT_EQ(recorder.DataWrites()[6], 2);  // the fourth bit's answer
}

TEST_F(PortTest, TimeOutWhileWaitingForReleaseLetsTheAnswerGo) {
  // A bit starts and its line is never released: the answer goes out, the
  // count runs out, and the answer is let go before giving up.
  struct Case {
    const char* what;
    uint8_t lines;
    const char* answer;
  };
  for (const Case c : {Case{"a 1 bit on line B", 0x10, "1"}, Case{"a 0 bit on line A", 0x20, "2"}}) {
    SCOPED_TRACE(c.what);
    ScriptedRegisters stuck({{c.lines, 1 + 20001}});
    HandshakeLink scripted(stuck);
    scripted.SelectPort(0);
    EXPECT_EQ(ReceiveByte(scripted), -1);
    // First read, the answer, 20001 counted polls, then the release.
    EXPECT_EQ(stuck.log, "r" + std::string(c.answer) + std::string(20001, 'r') + "3");
  }
}

TEST_F(PortTest, TimeOutInALaterBitLetsItsAnswerGo) {
  // Two bits arrive whole; the third is never released. The writes are the
  // two answers with their releases, the third answer, and its release.
  ScriptedRegisters backend({{0x10, 1}, {0x30, 4}, {0x10, 1}, {0x30, 4}, {0x20, 1 + 20001}});
  HandshakeLink scripted(backend);
  scripted.SelectPort(0);
  EXPECT_EQ(ReceiveByte(scripted), -1);
  EXPECT_EQ(backend.log, "r1r3rrrr1r3rrrr2" + std::string(20001, 'r') + "3");
}

TEST_F(PortTest, NoAccessWithoutAPairOrWhenTheClaimFails) {
  EXPECT_EQ(ReceiveByte(link), -1);  // no pair chosen yet
  EXPECT_TRUE(recorder.claims.empty());

  recorder.claimProblem = "permission denied";
  link.SelectPort(1);
  EXPECT_EQ(recorder.claims, std::vector<uint16_t>{0x278});
  EXPECT_EQ(link.Problem(), "permission denied");
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(ReceiveByte(link), -1);
  EXPECT_FALSE(link.SendBytes({0x41}).empty());
  EXPECT_TRUE(recorder.reads.empty());
  EXPECT_TRUE(recorder.writes.empty());

  recorder.claimProblem.clear();
  link.SelectPort(0);
  EXPECT_EQ(link.Problem(), "");
  EXPECT_TRUE(link.IsOpen());
  EXPECT_EQ(link.Pair(), 0);
  EXPECT_EQ(ReceiveByte(link), -1);  // idle line, but this time it was polled
  EXPECT_FALSE(recorder.reads.empty());

  // Closed, it reads and writes nothing until it is opened again, on its pair.
  link.Close();
  const size_t reads = recorder.reads.size();
  EXPECT_FALSE(link.IsOpen());
  EXPECT_EQ(ReceiveByte(link), -1);
  EXPECT_FALSE(link.SendBytes({0x41}).empty());
  EXPECT_EQ(recorder.reads.size(), reads);
  EXPECT_TRUE(recorder.writes.empty());
  EXPECT_EQ(link.Open(), "");
  EXPECT_EQ(recorder.claims.back(), 0x378);
}

// A cut-off ends a byte in progress at once; an answer given is let go.
TEST_F(PortTest, ACutOffEndsAByteInProgressAndLetsTheAnswerGo) {
  ScriptedRegisters stuck({{0x10, 1 + 20001}});
  HandshakeLink scripted(stuck);
  scripted.SelectPort(0);
  // The user asks to stop once the bit has started.
  const CutOff cutOff{.deadline = std::nullopt, .stopped = [looks = 0]() mutable { return ++looks > 1; }};
  EXPECT_EQ(scripted.ReceiveByte(ByteWait::NextByte(), cutOff), -1);
  EXPECT_EQ(stuck.log, "r1r3");
}

}  // namespace

}  // namespace lumigrab
