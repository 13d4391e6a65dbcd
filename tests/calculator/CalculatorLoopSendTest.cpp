// The calculator's end of the virtual cable against the PC's handshake, each
// on its own mapping of the file, as two processes would be. The PC's polls
// on unchanged lines are paced, so its poll-count time-out lasts about the
// calculator's patience even on a loaded machine; and the calculator here
// never has to give up on a PC that is merely slow.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "calculator/CalculatorLoop.h"
#include "tests/support/CableEnds.h"
#include "tests/support/Fakes.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

class CalculatorLoopSendTest : public CableEndsTest {
 protected:
  void SetUp() override { OpenBothEnds(microseconds(1)); }

  // Runs the calculator in a thread of its own.
  std::future<CalculatorLoop::Result> SendInBackground(std::vector<uint8_t> bytes, milliseconds timeout,
                                                    milliseconds firstAnswer = CalculatorLoop::kFirstAnswerTimeout) {
    return std::async(std::launch::async, [this, bytes = std::move(bytes), timeout, firstAnswer] {
      return CalculatorLoop(*calculator_, timeout, firstAnswer).Send(bytes, stop_);
    });
  }

  std::atomic<bool> stop_{false};
};

TEST_F(CalculatorLoopSendTest, SendsBytesThatThePcReceives) {
  const std::vector<uint8_t> bytes = {'D', 'S', 1, 0x00, 0xFF, 0x41, 0x80, 0x01, 0xA5, 0x5A};
  auto sending = SendInBackground(bytes, CalculatorLoop::kTransitionTimeout);
  // The first byte opens the transfer, as the reception cycle reads it.
  for (size_t i = 0; i < bytes.size(); ++i)
    ASSERT_EQ(link_->ReceiveByte(i == 0 ? ByteWait::TransferStart() : ByteWait::NextByte()), bytes[i]);
  const CalculatorLoop::Result result = sending.get();
  EXPECT_EQ(result.outcome, CalculatorLoop::Outcome::kSent);
  EXPECT_EQ(result.bytesSent, bytes.size());
  EXPECT_EQ(calculator_->CalculatorHeld(), 0);
  EXPECT_EQ(calculator_->PcData(), 3);
}

TEST_F(CalculatorLoopSendTest, GivesUpWhenThePcStopsAnsweringAndLetsGoOfTheLines) {
  auto sending = SendInBackground({0x12, 0x34, 0x56, 0x78}, CalculatorLoop::kTransitionTimeout);
  ASSERT_EQ(link_->ReceiveByte(ByteWait::TransferStart()), 0x12);
  ASSERT_EQ(link_->ReceiveByte(ByteWait::NextByte()), 0x34);
  // The PC goes away in the middle of the transfer.
  const CalculatorLoop::Result result = sending.get();
  EXPECT_EQ(result.outcome, CalculatorLoop::Outcome::kTimedOut);
  EXPECT_EQ(result.bytesSent, 2u);
  EXPECT_EQ(calculator_->CalculatorHeld(), 0);
  EXPECT_EQ(pc_->Read(kLpt1Status), 0xFFFF);
}

TEST_F(CalculatorLoopSendTest, GivesUpWhenNoPcIsThere) {
  const CalculatorLoop::Result result =
      CalculatorLoop(*calculator_, milliseconds(50), milliseconds(50)).Send({1, 2}, stop_);
  EXPECT_EQ(result.outcome, CalculatorLoop::Outcome::kTimedOut);
  EXPECT_EQ(result.bytesSent, 0u);
  EXPECT_EQ(calculator_->CalculatorHeld(), 0);
}

TEST_F(CalculatorLoopSendTest, StopsWhenAskedAndLetsGoOfTheLines) {
  auto sending = SendInBackground({0x12, 0x34}, std::chrono::hours(1));
  ASSERT_EQ(link_->ReceiveByte(ByteWait::TransferStart()), 0x12);
  stop_ = true;
  const CalculatorLoop::Result result = sending.get();
  EXPECT_EQ(result.outcome, CalculatorLoop::Outcome::kStopped);
  EXPECT_EQ(calculator_->CalculatorHeld(), 0);
}

TEST_F(CalculatorLoopSendTest, TheFirstBitWaitsLongerForABusyPc) {
  // Later bits would give up after a few seconds (more than a loaded
  // machine holds either thread up); the PC comes to the first one later
  // than that.
  constexpr milliseconds kLaterBits(3000);
  auto sending = SendInBackground({0x12, 0x34}, kLaterBits, std::chrono::hours(1));
  std::this_thread::sleep_for(kLaterBits + milliseconds(300));
  EXPECT_EQ(link_->ReceiveByte(ByteWait::TransferStart()), 0x12);
  EXPECT_EQ(link_->ReceiveByte(ByteWait::NextByte()), 0x34);
  EXPECT_EQ(sending.get().outcome, CalculatorLoop::Outcome::kSent);
}

TEST_F(CalculatorLoopSendTest, TheFirstBitStillGivesUpInTheEnd) {
  const CalculatorLoop::Result result =
      CalculatorLoop(*calculator_, milliseconds(10), milliseconds(50)).Send({1, 2}, stop_);
  EXPECT_EQ(result.outcome, CalculatorLoop::Outcome::kTimedOut);
  EXPECT_EQ(result.timeout, milliseconds(50));
  EXPECT_EQ(calculator_->CalculatorHeld(), 0);
}

TEST_F(CalculatorLoopSendTest, StopsWhenTheCableFileIsCutShort) {
  auto sending = SendInBackground({0x12, 0x34, 0x56}, std::chrono::hours(1), std::chrono::hours(1));
  ASSERT_EQ(link_->ReceiveByte(ByteWait::TransferStart()), 0x12);
  ASSERT_EQ(truncate((folder_ / "cable").c_str(), 0), 0);
  const CalculatorLoop::Result result = sending.get();
  EXPECT_EQ(result.outcome, CalculatorLoop::Outcome::kCableLost);
  // The first byte counts as handed over once the calculator has seen the PC's
  // last release, which may come only after the file is gone.
  EXPECT_LE(result.bytesSent, 1u);
}

// Notes what the PC holds on the cable while it pauses after an error.
class PauseWatchingView : public RecordingView {
 public:
  explicit PauseWatchingView(const VirtualCable& cable) : cable_(cable) {}
  void Pause(int milliseconds) override {
    RecordingView::Pause(milliseconds);
    dataDuringPause.push_back(cable_.PcData());
  }
  std::vector<int> dataDuringPause;

 private:
  const VirtualCable& cable_;
};

TEST_F(CalculatorLoopSendTest, APcThatGivesUpOnAStalledBitLetsGoOfItsAnswerDuringThePause) {
  // A 3-layer picture starts; two bytes into the layers the calculator takes
  // line B for a bit and stalls there, past the PC's time-out.
  auto sending = std::async(std::launch::async, [this] {
    const auto result = CalculatorLoop(*calculator_).Send({'D', 'S', 3, 0x5A, 0xA5}, stop_);
    calculator_->SetCalculatorHeld(kHoldB);
    return result;
  });
  PauseWatchingView view(*calculator_);
  ReceptionCycle(view, *link_);
  EXPECT_EQ(sending.get().outcome, CalculatorLoop::Outcome::kSent);
  EXPECT_EQ(view.status, kWaitingText);
  EXPECT_NE(std::find(view.events.begin(), view.events.end(), "status: " + std::string(kErrorText)),
            view.events.end());
  // Its answer (1, holding line A) let go: the calculator sees no line held
  // by the PC, and the PC's next poll cannot take its own line for a bit.
  EXPECT_EQ(view.dataDuringPause, std::vector<int>{3});
  calculator_->SetCalculatorHeld(0);
}

}  // namespace

}  // namespace lumigrab
