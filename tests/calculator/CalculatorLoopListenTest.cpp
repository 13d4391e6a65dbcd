// The calculator's end of the virtual cable answering screen requests, in a
// thread of its own against the PC's handshake on another mapping of the
// file, as two processes would be.
#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "calculator/CalculatorLoop.h"
#include "image/LayerEncoding.h"
#include "protocol/Lines.h"
#include "tests/support/CableEnds.h"
#include "tests/support/TestPictures.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using Clock = CalculatorLoop::Clock;

// How long the calculator listens while the test plays the PC: the test stops
// it, so this only has to outlast the exchange, which on a loaded machine
// under the sanitizers can take a minute or more.
constexpr auto kUntilStopped = std::chrono::minutes(10);

class CalculatorLoopListenTest : public CableEndsTest {
 protected:
  void SetUp() override {
    OpenBothEnds(microseconds(1));
    responder_.SetScreen(AllGreys());
  }
  void TearDown() override {
    stop_ = true;  // a failed test leaves no listener behind
    if (listening_.valid()) listening_.wait();
    CableEndsTest::TearDown();
  }

  // Listens in a thread of its own until `until` from now, or until stopped.
  std::future<CalculatorLoop::Outcome>& ListenInBackground(Clock::duration until,
                                                          milliseconds timeout) {
    return listening_ = std::async(std::launch::async, [this, until, timeout] {
      CalculatorLoop calculator(*calculator_, timeout);
      const auto outcome = calculator.ListenUntil(Clock::now() + until, responder_, stop_);
      timeOuts_ = calculator.TimeOuts();
      return outcome;
    });
  }

  ScreenResponder responder_;
  std::atomic<bool> stop_{false};
  std::atomic<int> timeOuts_{0};
  std::future<CalculatorLoop::Outcome> listening_;
};

TEST_F(CalculatorLoopListenTest, AnswersARequestWithTheScreenAndResendsAfterABadChecksum) {
  responder_.FailChecksumOnce();
  // A calculator as patient as the PC: nothing here is to be given up, and a
  // PC thread left waiting for a processor is no PC that went away.
  auto& listening = ListenInBackground(kUntilStopped, kPatientPc);
  Picture picture;
  std::string error;
  ASSERT_TRUE(RequestScreen(*link_, CalculatorModel::kTi92, picture, error)) << error;
  EXPECT_EQ(picture, NearestGreys(AllGreys(), 1));
  stop_ = true;
  EXPECT_EQ(listening.get(), CalculatorLoop::Outcome::kStopped);
  EXPECT_EQ(responder_.ScreensSent(), 2);
  EXPECT_EQ(responder_.ScreensAcknowledged(), 1);
  EXPECT_EQ(timeOuts_, 0);
  EXPECT_EQ(calculator_->CalculatorHeld(), 0);

  // With nothing under way it returns once its time is up.
  stop_ = false;
  EXPECT_EQ(ListenInBackground(milliseconds(20), milliseconds(100)).get(),
            CalculatorLoop::Outcome::kQuiet);
}

// A PC that stops half-way through its request: the calculator gives up on
// it, lets go of the lines and reads the next request afresh.
TEST_F(CalculatorLoopListenTest, GivesUpOnAPcThatStopsInTheMiddleAndListensAfresh) {
  // The calculator's own patience: a shorter one gives up on a PC that is
  // merely slow on a loaded machine, and the request after it fails too.
  const auto patience = CalculatorLoop::kTransitionTimeout;
  auto& listening = ListenInBackground(kUntilStopped, patience);
  ASSERT_EQ(link_->SendBytes({0x09, 0x6D}), "");
  std::this_thread::sleep_for(2 * patience);  // longer than it waits for the rest

  Picture picture;
  std::string error;
  EXPECT_TRUE(RequestScreen(*link_, CalculatorModel::kTi92, picture, error)) << error;
  EXPECT_EQ(picture, NearestGreys(AllGreys(), 1));
  stop_ = true;
  EXPECT_EQ(listening.get(), CalculatorLoop::Outcome::kStopped);
  EXPECT_EQ(timeOuts_, 1);
  EXPECT_EQ(calculator_->CalculatorHeld(), 0);
}

}  // namespace

}  // namespace lumigrab
