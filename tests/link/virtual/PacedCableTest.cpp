// The PC's end of the virtual cable paces the status reads that find the
// lines unchanged, so a byte's poll limit outlasts a calculator held up by a
// busy machine, and an idle link can be slept on instead of polled.
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "calculator/ModelRegisters.h"
#include "link/HandshakeLink.h"
#include "link/virtual/VirtualCable.h"
#include "link/virtual/VirtualCableRegisters.h"
#include "tests/support/Fakes.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

class PacedCableTest : public ::testing::Test {
 protected:
  void Open(std::chrono::nanoseconds pace) {
    std::string error;
    device_ = VirtualCable::Open(folder_ / "cable", CableEnd::kCalculator, error);
    ASSERT_TRUE(device_) << error;
    auto pcEnd = VirtualCable::Open(folder_ / "cable", CableEnd::kPc, error);
    ASSERT_TRUE(pcEnd) << error;
    pc_ = std::make_unique<VirtualCableRegisters>(std::move(pcEnd), VirtualCableRegisters::kAccessTime,
                                                pace);
    link_ = std::make_unique<HandshakeLink>(*pc_);
    link_->SelectPort(0);
  }
  uint16_t ReadStatus() { return link_->ReadPort(kLpt1Status); }

  using Clock = std::chrono::steady_clock;
  TempFolder folder_;
  std::unique_ptr<VirtualCable> device_;
  std::unique_ptr<VirtualCableRegisters> pc_;
  std::unique_ptr<HandshakeLink> link_;
};

TEST_F(PacedCableTest, ATimeOutOnIdleLinesLastsTheCalculatorsPatience) {
  // 20000 polls at a real port's speed would be over in some 20 ms here,
  // less than a busy machine may keep the calculator waiting for a processor.
  // Only a lower bound: a loaded machine makes it longer, never shorter.
  Open(VirtualCableRegisters::kUnchangedReadPace);
  const auto start = Clock::now();
  EXPECT_EQ(link_->ReceiveByte(ByteWait::NextByte()), -1);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1500));
}

TEST_F(PacedCableTest, AnUnchangedReadReturnsOnTheOtherEndsChange) {
  // With a pace of a minute, only the change can end the read or the wait
  // before that; the bound checked is half the pace, far beyond any stall.
  Open(std::chrono::minutes(1));
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  EXPECT_EQ(ReadStatus(), 0xFFFF);  // the run starts: at once
  // The PC's own next steps (the settling reads after a bit) are not paced.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ReadStatus(), 0xFFFF);
  std::thread device([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    device_->SetCalculatorHeld(kHoldB);
  });
  EXPECT_EQ(ReadStatus(), 0xFFDF);
  device.join();

  // A change since the last status read ends a wait at once.
  device_->SetCalculatorHeld(0);
  EXPECT_TRUE(pc_->WaitForLineChange(std::chrono::minutes(1)));
  EXPECT_EQ(ReadStatus(), 0xFFFF);
  EXPECT_LT(Clock::now(), deadline);
}

TEST_F(PacedCableTest, OnlyALinkThatCanSleepWaitsWhileTheLinesAreIdle) {
  // A register link is polled as before: no access at all.
  ModelRegisters model;
  RecordingRegisters recorder(&model);
  HandshakeLink polled(recorder);
  polled.SelectPort(0);
  EXPECT_FALSE(polled.WaitWhileIdle(std::chrono::milliseconds(20)));
  EXPECT_TRUE(recorder.reads.empty());
  EXPECT_TRUE(recorder.writes.empty());

  // On the cable: idle lines are waited on, a held line is left to the caller.
  Open(VirtualCableRegisters::kUnchangedReadPace);
  EXPECT_TRUE(link_->WaitWhileIdle(std::chrono::milliseconds(20)));
  device_->SetCalculatorHeld(kHoldA);
  EXPECT_FALSE(link_->WaitWhileIdle(std::chrono::minutes(1)));
  device_->SetCalculatorHeld(0);
}
}  // namespace

}  // namespace lumigrab
