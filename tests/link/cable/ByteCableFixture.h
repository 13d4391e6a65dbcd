// The scripted byte cable and the fixture both byte cable test files share:
// bytes arrive at set times on a clock the test owns, so that every time-out
// is exact and nothing waits for real.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "link/cable/ByteCableLink.h"
#include "tests/support/Fakes.h"
#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace byte_cable_test {

using namespace std::chrono_literals;
using Clock = ByteCableLink::Clock;

// Bytes arrive at given times; each wait moves the clock on instead of taking time.
class ScriptedCable : public ByteCable {
 public:
  explicit ScriptedCable(Clock::time_point& now) : now_(now) {}

  // bytes, the first at `at` from the start and then one every `spacing`.
  void Arrive(std::chrono::milliseconds at, const std::vector<uint8_t>& bytes,
              std::chrono::microseconds spacing = 1000us) {
    ArriveAt(start_ + at, bytes, spacing);
  }
  // The same, from the clock's present.
  void ArriveAfter(std::chrono::milliseconds delay, const std::vector<uint8_t>& bytes) {
    ArriveAt(now_ + delay, bytes, 1000us);
  }
  void ArriveAt(Clock::time_point when, const std::vector<uint8_t>& bytes,
                std::chrono::microseconds spacing) {
    for (const uint8_t byte : bytes) {
      arrivals_.push_back({when, byte});
      when += spacing;
    }
    std::sort(arrivals_.begin(), arrivals_.end(),
              [](const Arrival& a, const Arrival& b) { return a.when < b.when; });
  }

  std::string Open() override {
    ++opens;
    if (!openProblem.empty()) return openProblem;
    open_ = true;
    unplugged = false;
    return {};
  }
  bool Unplugged() const override { return unplugged; }
  bool IsOpen() const override { return open_; }
  Result Receive(uint8_t& byte, std::chrono::milliseconds wait) override {
    waits.push_back(wait);
    if (unplugOnReceive) {
      // Pulled out: the read fails at once and the cable is closed.
      unplugOnReceive = false;
      unplugged = true;
      open_ = false;
      return Result::kFailed;
    }
    if (broken) {
      now_ += wait;
      return Result::kFailed;
    }
    if (!arrivals_.empty() && arrivals_.front().when <= now_ + wait) {
      now_ = std::max(now_, arrivals_.front().when);
      byte = arrivals_.front().byte;
      arrivals_.pop_front();
      return Result::kByte;
    }
    now_ += wait;
    return Result::kTimeOut;
  }
  bool Pending() override { return !arrivals_.empty() && arrivals_.front().when <= now_; }
  std::string Send(const std::vector<uint8_t>& bytes) override {
    if (!sendProblem.empty()) return sendProblem;
    sent.insert(sent.end(), bytes.begin(), bytes.end());
    if (onSend) onSend(bytes);
    return {};
  }
  std::string Name() const override { return name; }
  std::string Where() const override { return "the " + name + " cable on /dev/ttyS0"; }

  std::string name = "GrayLink";
  std::string openProblem;
  std::string sendProblem;
  // What the calculator at the other end does with the bytes sent to it.
  std::function<void(const std::vector<uint8_t>&)> onSend;
  bool broken = false;
  bool unplugOnReceive = false;  // the next Receive finds the cable pulled out
  bool unplugged = false;
  int opens = 0;
  std::vector<std::chrono::milliseconds> waits;
  std::vector<uint8_t> sent;

 private:
  struct Arrival {
    Clock::time_point when;
    uint8_t byte;
  };
  Clock::time_point& now_;
  const Clock::time_point start_ = now_;
  std::deque<Arrival> arrivals_;
  bool open_ = false;
};

// The window's pauses move the test's clock on, as they take real time.
class PausingView : public RecordingView {
 public:
  explicit PausingView(Clock::time_point& now) : now_(now) {}
  void Pause(int milliseconds) override {
    RecordingView::Pause(milliseconds);
    now_ += std::chrono::milliseconds(milliseconds);
  }

 private:
  Clock::time_point& now_;
};

class ByteCableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto cable = std::make_unique<ScriptedCable>(now_);
    cable_ = cable.get();
    link_ = std::make_unique<ByteCableLink>(std::move(cable), [this] { return now_; });
  }
  void TearDown() override { link_.reset(); }
  void Connect() { link_->Open(); }
  // The link's own, as the tests ask them.
  std::string Problem() const { return link_->Problem(); }
  // What it says of itself while it is open.
  std::string Description() const { return link_->IsOpen() ? link_->Describe() : std::string(); }
  std::string LostLinkText() const { return link_->LostReason(); }
  std::string LostLinkStatus() const { return link_->LostStatus(); }
  // A first byte, as an idle tick looks for one.
  int ReceiveByte() { return link_->ReceiveByte(ByteWait::TransferStart()); }
  void Cycle() { ReceptionCycle(view_, *link_); }
  // Runs cycles until one has shown "...Done" (or gives up after `limit`).
  void CycleUntilDone(int limit = 2000) {
    const size_t before = DoneCount();
    for (int i = 0; i < limit && DoneCount() == before; ++i) Cycle();
  }
  size_t DoneCount() const {
    return std::count_if(view_.events.begin(), view_.events.end(),
                         [](const std::string& event) { return event.ends_with("Done"); });
  }
  std::vector<std::string> StatusTexts() const {
    std::vector<std::string> texts;
    for (const std::string& event : view_.events)
      if (event.starts_with("status: ")) texts.push_back(event.substr(8));
    return texts;
  }

  Clock::time_point now_ = Clock::time_point() + 1h;
  ScriptedCable* cable_ = nullptr;
  std::unique_ptr<ByteCableLink> link_;
  PausingView view_{now_};
};

}  // namespace byte_cable_test

}  // namespace lumigrab
