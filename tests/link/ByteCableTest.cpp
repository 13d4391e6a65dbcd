// A link cable that hands over whole bytes, behind ReceiveByte: the reception
// cycle on a scripted cable whose bytes arrive at set times on a clock the
// test owns, so that every time-out is exact and nothing waits for real.
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "image/LayerEncoding.h"
#include "calculator/SampleScreens.h"
#include "calculator/ScreenResponder.h"
#include "link/cable/ByteCableBackend.h"
#include "link/ByteSource.h"
#include "link/CurrentByteLink.h"
#include "link/PortPairLink.h"
#include "transfer/ReceptionCycle.h"
#include "transfer/ScreenRequest.h"
#include "tests/support/Fakes.h"
#include "tests/support/Packets.h"

namespace {

using namespace std::chrono_literals;
using Clock = ByteCableBackend::Clock;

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
    return {};
  }
  bool IsOpen() const override { return open_; }
  Result Receive(uint8_t& byte, std::chrono::milliseconds wait) override {
    waits.push_back(wait);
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

class ByteCableTest : public PortStateTest {
 protected:
  void SetUp() override {
    PortStateTest::SetUp();
    auto cable = std::make_unique<ScriptedCable>(now_);
    cable_ = cable.get();
    backend_ = std::make_unique<ByteCableBackend>(std::move(cable), [this] { return now_; });
  }
  void TearDown() override {
    PortStateTest::TearDown();
    backend_.reset();
  }
  void Connect(int index = 0) {
    UsePortBackend(backend_.get());
    SelectPort(index);
  }
  // Runs cycles until one has shown "...Done" (or gives up after `limit`).
  void CycleUntilDone(int limit = 2000) {
    const size_t before = DoneCount();
    for (int i = 0; i < limit && DoneCount() == before; ++i) ReceptionCycle(view_);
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
  std::unique_ptr<ByteCableBackend> backend_;
  PausingView view_{now_};
};

TEST_F(ByteCableTest, IdleTicksWaitBrieflyAndChangeNothing) {
  Connect();
  for (int tick = 0; tick < 50; ++tick) ReceptionCycle(view_);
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
    ReceptionCycle(view_);  // back to idle ticks
  }
  // Inside a transfer each byte may take the calculator's own time; idle ticks stay short.
  EXPECT_NE(std::find(cable_->waits.begin(), cable_->waits.end(), 1500ms), cable_->waits.end());
  EXPECT_TRUE(std::all_of(cable_->waits.begin(), cable_->waits.end(),
                          [](auto wait) { return wait == 100ms || wait == 1500ms; }));
}

// The calculator stops after 5000 layer bytes, then a late tail of the same
// transfer trickles in that starts like a header: it must not be taken for
// one, and the next picture must arrive whole.
TEST_F(ByteCableTest, ATimeOutInsideATransferDrainsItsRestBeforeTheNextPicture) {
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
  const Picture next = SampleScreens()[2].picture;
  cable_->Arrive(20000ms, EncodeTransfer(next, 3));

  CycleUntilDone();
  EXPECT_EQ(StatusTexts(), (std::vector<std::string>{
                               "Recieving a 2 layer picture...", "Error recieving picture",
                               "Waiting to recieve...", "Recieving a 3 layer picture...",
                               "Recieving a 3 layer picture...Done", "Waiting to recieve..."}));
  EXPECT_EQ(view_.picture, NearestGreys(next, 3));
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
  EXPECT_EQ(NoAccessText(), "No access to SilverLink: no SilverLink cable is plugged in (no USB device 0451:e001)");
  EXPECT_EQ(PortDescription(), "");
  EXPECT_EQ(ReceiveByte(), -1);
  EXPECT_TRUE(cable_->waits.empty());  // nothing asked of a cable that is not open

  // Choosing an entry again tries again; once open, the cable stays open for either entry.
  cable_->openProblem.clear();
  SelectPort(1);
  EXPECT_EQ(NoAccessText(), "");
  EXPECT_EQ(PortDescription(), "LPT2 is the SilverLink cable on /dev/ttyS0");
  SelectPort(0);
  EXPECT_EQ(cable_->opens, 2);
  EXPECT_EQ(PortDescription(), "LPT1 is the SilverLink cable on /dev/ttyS0");
}

TEST_F(ByteCableTest, BytesGoOutThroughTheSameCable) {
  Connect();
  ASSERT_NE(CurrentByteSource(), nullptr);
  EXPECT_EQ(CurrentByteSource()->SendBytes({0x08, 0x6D}), "");
  EXPECT_EQ(cable_->sent, (std::vector<uint8_t>{0x08, 0x6D}));

  RecordingBackend registers;
  UsePortBackend(&registers);
  EXPECT_EQ(CurrentByteSource(), nullptr);  // a register link sends nothing this way
}

TEST_F(ByteCableTest, ABrokenCableGivesNothingAndTouchesNoRegister) {
  Connect();
  cable_->broken = true;
  EXPECT_EQ(ReceiveByte(), -1);
  EXPECT_EQ(backend_->Read(kLpt1Status), 0xFFFF);
  cable_->broken = false;
  cable_->ArriveAfter(10ms, {42});
  EXPECT_EQ(ReceiveByte(), 42);
}

// A screen request over the cable: the calculator at the other end answers
// each packet a moment after it has gone out, the first screen with a bad
// checksum; the PC asks for it again and shows the resent one.
TEST_F(ByteCableTest, AScreenRequestGoesThroughTheCablesOwnSendAndReceive) {
  Connect();
  const Picture screen = SampleScreens()[2].picture;
  ScreenResponder calculator;
  calculator.SetScreen(screen);
  calculator.FailChecksumOnce();
  cable_->onSend = [&](const std::vector<uint8_t>& bytes) {
    for (const uint8_t byte : bytes)
      if (const std::vector<uint8_t> answer = calculator.Take(byte); !answer.empty())
        cable_->ArriveAfter(600ms, answer);  // longer than an idle tick waits
  };
  const std::unique_ptr<ByteLink> link = CurrentByteLink();
  Picture picture;
  std::string error;
  ASSERT_TRUE(RequestScreen(*link, picture, error)) << error;
  EXPECT_EQ(picture, NearestGreys(screen, 1));
  EXPECT_EQ(cable_->sent, kRequest + kResend + kPcAck);
  EXPECT_EQ(calculator.ScreensSent(), 2);
  EXPECT_EQ(calculator.ScreensAcknowledged(), 1);
  EXPECT_FALSE(calculator.InExchange());

  // The reception cycle carries on as before: the next picture arrives whole.
  const Picture next = SampleScreens()[1].picture;
  cable_->ArriveAfter(300ms, EncodeTransfer(next, 2));
  CycleUntilDone();
  EXPECT_EQ(view_.picture, NearestGreys(next, 2));
}

TEST_F(ByteCableTest, AScreenRequestThatFailsOnTheCableSaysWhy) {
  struct Case {
    const char* what;
    std::string sendProblem;
    Bytes answer;       // to the first packet
    const char* error;  // part of the reason
  };
  const Case cases[] = {
      {"silence", "", {}, "did not answer the screen request"},
      {"a send the cable refuses", "the cable was unplugged", {}, "did not take the screen request"},
      {"another command", "", Bytes{0x89, 0x36, 0x00, 0x01, 0x23}, "89 36 00 01"},
  };
  for (const Case& c : cases) {
    SetUp();
    Connect();
    cable_->sendProblem = c.sendProblem;
    bool answered = false;
    cable_->onSend = [&](const std::vector<uint8_t>&) {
      if (!std::exchange(answered, true) && !c.answer.empty()) cable_->ArriveAfter(30ms, c.answer);
    };
    Picture picture;
    picture.At(5, 5) = 0x000000;
    const Picture before = picture;
    std::string error;
    EXPECT_FALSE(RequestScreen(*CurrentByteLink(), picture, error)) << c.what;
    EXPECT_THAT(error, ::testing::HasSubstr(c.error)) << c.what;
    EXPECT_EQ(picture, before) << c.what;
    EXPECT_FALSE(cable_->Pending()) << c.what;  // nothing left over for the next cycle
    TearDown();
  }
}

TEST_F(ByteCableTest, ARegisterLinkSendsThroughThePortPair) {
  RecordingBackend registers;
  UsePortBackend(&registers);
  SelectPort(0);
  EXPECT_NE(dynamic_cast<PortPairLink*>(CurrentByteLink().get()), nullptr);
  Connect();
  EXPECT_EQ(dynamic_cast<PortPairLink*>(CurrentByteLink().get()), nullptr);
}

}  // namespace
