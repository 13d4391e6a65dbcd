#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

#include "calculator/DemoCalculator.h"
#include "calculator/ModelRegisters.h"
#include "image/LayerEncoding.h"
#include "image/LayerRendering.h"
#include "link/HandshakeLink.h"
#include "tests/support/Fakes.h"
#include "transfer/ReceptionCycle.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

namespace {

TEST(LayerEncoding, EachGreyGoesToTheNearestTheLayerCountCanShow) {
  struct Case {
    int layers;
    uint32_t in, out;
  };
  const Case cases[] = {
      {1, 0xFFFFFF, kWhite},   {1, 0x808080, kWhite},   {1, 0x7F7F7F, 0x000000},
      {2, 0x808080, 0xAAAAAA}, {2, 0x7F7F7F, 0x555555}, {2, 0x202020, 0x000000},
      {3, 0x939393, 0x939393}, {3, 0x303030, 0x272727}, {3, 0x121212, 0x000000},
      {3, 0xE8E8E8, 0xDBDBDB}, {3, 0xF0F0F0, kWhite},   {3, 0xFF0000, 0x4B4B4B},
  };
  for (const Case& c : cases) {
    Picture picture;
    picture.At(5, 7) = c.in;
    EXPECT_EQ(NearestGreys(picture, c.layers).At(5, 7), c.out)
        << std::hex << c.in << " with " << std::dec << c.layers << " layers";
  }
}

TEST(LayerEncoding, RenderingUndoesEncodingForEveryGrey) {
  for (int layers = 1; layers <= kMaxLayers; ++layers) {
    Picture picture;
    for (int x = 0; x < kPictureWidth; ++x) {
      const uint32_t grey = kGreys[layers][x % (1 << layers)];
      for (int y = 0; y < kPictureHeight; ++y) picture.At(x, y) = grey == kNotPainted ? kWhite : grey;
    }
    const std::vector<uint8_t> bytes = EncodeLayers(picture, layers);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(layers * kLayerBytes));
    auto buffer = std::make_unique<LayerBuffer>();
    std::copy(bytes.begin(), bytes.end(), buffer->begin());
    Picture rendered;
    RenderLayers([&](int x, int y, uint32_t colour) { rendered.At(x, y) = colour; }, layers, *buffer);
    EXPECT_EQ(rendered, picture) << layers << " layers";
  }
}

TEST(SimulatedCalculatorTest, GivesUpAndReleasesTheLinesWhenThePcStopsAnswering) {
  SimulatedCalculator calculator({.transitionTimeout = 100});
  calculator.Send({0x01});
  EXPECT_EQ(calculator.Step(true, true), kHoldB);
  int steps = 0;
  while (calculator.Busy() && steps < 1000) {
    calculator.Step(true, false);  // nobody ever answers on line A
    ++steps;
  }
  EXPECT_FALSE(calculator.Busy());
  EXPECT_EQ(calculator.Held(), 0);
  EXPECT_EQ(calculator.TimeOuts(), 1);
  EXPECT_EQ(calculator.BytesSent(), 0u);
}

TEST(SimulatedCalculatorTest, WaitsForTheAnswerToBeReleasedBeforeTheNextBit) {
  SimulatedCalculator calculator;
  calculator.Send({0x02});                     // bits 0, 1, ...
  EXPECT_EQ(calculator.Step(true, true), kHoldA);  // a 0: line A low
  EXPECT_EQ(calculator.Step(true, false), 0);      // answer on B seen: release A
  EXPECT_EQ(calculator.Step(true, false), 0);      // answer still held: wait
  EXPECT_EQ(calculator.Step(true, true), 0);       // answer released: next bit
  EXPECT_EQ(calculator.Step(true, true), kHoldB);  // a 1: line B low
}

class DemoCalculatorTest : public ::testing::Test {};

TEST_F(DemoCalculatorTest, SendsItsPicturesInTurn) {
  std::vector<DemoPicture> pictures(2);
  pictures[0].picture.At(0, 0) = 0x000000;
  pictures[1].picture.At(1, 1) = 0x555555;
  pictures[1].layerCount = 2;
  DemoCalculator demo(pictures, {.accessTime = {}, .firstDelay = {}, .interval = {},
                                 .responseDelay = 2});
  HandshakeLink link(demo);
  link.SelectPort(1);
  for (int round = 0; round < 4; ++round) {
    RecordingView view;
    ReceptionCycle(view, link);
    const DemoPicture& expected = pictures[round % 2];
    EXPECT_EQ(view.picture, expected.picture) << "round " << round;
    EXPECT_EQ(view.events.at(4), "status: " + ReceivingText(expected.layerCount) + "Done");
  }
}

// A clock that moves on a microsecond at each look, as a port access takes
// about that long, and once by `jump` at look number `jumpAt`: the process
// held up that long by the system when heldUpJump, resting of its own
// accord otherwise.
struct FakeClock {
  DemoCalculator::Clock::time_point operator()() {
    time += std::chrono::microseconds(1);
    if (++looks == jumpAt) {
      time += jump;
      if (heldUpJump) heldUp += jump;
    }
    return time;
  }
  DemoCalculator::Clock::time_point time{};
  std::chrono::nanoseconds heldUp{0};
  long looks = 0;
  long jumpAt = -1;
  std::chrono::milliseconds jump{0};
  bool heldUpJump = false;
};

// A view whose pauses pass on the fake clock.
class PausingView : public RecordingView {
 public:
  explicit PausingView(FakeClock& clock) : clock_(clock) {}
  void Pause(int milliseconds) override {
    RecordingView::Pause(milliseconds);
    clock_.time += std::chrono::milliseconds(milliseconds);
  }

 private:
  FakeClock& clock_;
};

// A PC that falls silent in the middle of a picture: the calculator gives up
// on it and sends the picture again, whole. The same process held up as
// long by the system is no silence of the PC's: the picture goes on.
TEST_F(DemoCalculatorTest, GivesUpOnlyOnAPcThatFallsSilentNotOnAProcessHeldUp) {
  std::vector<DemoPicture> pictures(2);
  for (int x = 0; x < kPictureWidth; x += 3) pictures[0].picture.At(x, x % kPictureHeight) = 0x000000;
  pictures[1].picture.At(1, 1) = 0x555555;
  pictures[1].layerCount = 2;

  struct Case {
    const char* what;
    std::function<void(FakeClock&, HandshakeLink&)> fallOutOfStep;
    int timeOuts;          // pictures the calculator gave up
    size_t failedBefore;   // transfers that failed before the whole picture
  };
  const Case cases[] = {
      {"the PC times out half-way through a bit, its answer still on the line",
       [](FakeClock& clock, HandshakeLink& link) {
         for (int i = 0; i < 3 + 100; ++i) ASSERT_NE(link.ReceiveByte(ByteWait::NextByte()), -1);
         int lines = 0x30;
         while (lines == 0x30) lines = link.ReadPort(kLpt1Status) & 0x30;
         link.WritePort(kLpt1Data, lines == 0x10 ? 1 : 2);
         clock.time += std::chrono::milliseconds(1500);  // "Error recieving picture" is shown
       },
       1, 0},
      {"the PC rests for two seconds in the middle of a byte",
       [](FakeClock& clock, HandshakeLink&) {
         clock.jumpAt = clock.looks + 50000;  // well into the first layer
         clock.jump = std::chrono::seconds(2);
       },
       1, 1},
      {"the process is held up for two seconds in the middle of a byte",
       [](FakeClock& clock, HandshakeLink&) {
         clock.jumpAt = clock.looks + 50000;
         clock.jump = std::chrono::seconds(2);
         clock.heldUpJump = true;
       },
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeClock clock;
    // The interval gives the PC time to time out and show its error before
    // the picture comes again, as the pause between pictures does in the demo.
    DemoCalculator demo(pictures, {.accessTime = {}, .firstDelay = {},
                                   .interval = std::chrono::milliseconds(1000),
                                   .responseDelay = 2, .transitionTimeout = std::chrono::milliseconds(1500),
                                   .now = [&clock] { return clock(); },
                                   .heldUp = [&clock] { return clock.heldUp; }});
    HandshakeLink link(demo);
    link.SelectPort(0);
    c.fallOutOfStep(clock, link);

    // The PC goes on as the window does. The next transfer it sees is the
    // picture that was cut off, whole; every cycle before it fails or finds
    // the line idle (about 20 ms of polling each on this clock).
    std::vector<std::string> transfers;
    std::unique_ptr<PausingView> view;
    const auto done = [&] {
      return view && view->events.size() > 4 && view->events[4].ends_with("Done");
    };
    for (int cycle = 0; cycle < 200 && !done(); ++cycle) {
      view = std::make_unique<PausingView>(clock);
      ReceptionCycle(*view, link);
      if (view->events.size() > 2) transfers.push_back(view->events.at(1));
    }
    ASSERT_TRUE(done()) << transfers.size() << " transfers, none complete";
    EXPECT_EQ(view->events[4], "status: " + ReceivingText(1) + "Done");
    EXPECT_EQ(view->picture, pictures[0].picture);
    EXPECT_EQ(transfers.size(), c.failedBefore + 1);
    EXPECT_EQ(demo.TimeOuts(), c.timeOuts);
  }
}

// The window rests after each picture it received, "Done" showing, longer
// than the calculator waits; the calculator, which saw its last bit answered,
// has sent that picture whole and goes on with the next one, not the same
// one again.
TEST_F(DemoCalculatorTest, APcRestingAfterAWholePictureGetsTheNextOne) {
  std::vector<DemoPicture> pictures(3);
  pictures[0].picture.At(0, 0) = 0x000000;
  pictures[1].picture.At(1, 1) = 0x555555;
  pictures[1].layerCount = 2;
  pictures[2].picture.At(2, 2) = 0x939393;
  pictures[2].layerCount = 3;
  FakeClock clock;
  DemoCalculator demo(pictures, {.accessTime = {}, .firstDelay = {},
                                 .interval = std::chrono::milliseconds(1000),
                                 .responseDelay = 8, .transitionTimeout = std::chrono::milliseconds(1500),
                                 .now = [&clock] { return clock(); },
                                 .heldUp = [&clock] { return clock.heldUp; }});
  HandshakeLink link(demo);
  link.SelectPort(0);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::unique_ptr<PausingView> view;
    const auto done = [&] { return view && view->events.size() > 4 && view->events[4].ends_with("Done"); };
    for (int cycle = 0; cycle < 200 && !done(); ++cycle) {
      view = std::make_unique<PausingView>(clock);
      ReceptionCycle(*view, link);
    }
    ASSERT_TRUE(done());
    EXPECT_EQ(view->picture, NearestGreys(pictures[round % 3].picture, pictures[round % 3].layerCount));
  }
  EXPECT_EQ(demo.TimeOuts(), 0);
}

// A demo whose next picture is always due by the time the PC asks: the
// request still gets the picture it would send next, reduced to one layer,
// and pictures still arrive whole between requests.
TEST_F(DemoCalculatorTest, AnswersScreenRequestsWithThePictureItWouldSendNext) {
  std::vector<DemoPicture> pictures(2);
  for (int x = 0; x < kPictureWidth; ++x) pictures[0].picture.At(x, x / 2) = 0x404040;
  pictures[0].layerCount = 3;
  pictures[1].picture.At(7, 9) = 0x000000;
  pictures[1].picture.At(8, 9) = 0xAAAAAA;  // nearer white than black
  pictures[1].layerCount = 2;
  FakeClock clock;
  DemoCalculator demo(pictures, {.accessTime = {}, .firstDelay = {},
                                 .interval = std::chrono::milliseconds(100), .responseDelay = 2,
                                 .now = [&clock] { return clock(); },
                                 .heldUp = [&clock] { return clock.heldUp; }});
  HandshakeLink link(demo, std::chrono::milliseconds(500));
  link.SelectPort(0);
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const DemoPicture& next = pictures[static_cast<size_t>(round % 2)];
    Picture shown;
    std::string error;
    ASSERT_TRUE(RequestScreen(link, CalculatorModel::kTi92, shown, error, std::chrono::milliseconds(500)))
        << error;
    EXPECT_EQ(shown, NearestGreys(next.picture, 1));

    const Picture sent = NearestGreys(next.picture, next.layerCount);
    std::unique_ptr<PausingView> view;
    for (int cycle = 0; cycle < 200 && !(view && view->picture == sent); ++cycle) {
      view = std::make_unique<PausingView>(clock);
      ReceptionCycle(*view, link);
    }
    ASSERT_EQ(view->picture, sent);
  }
  EXPECT_EQ(demo.Responder().ScreensAcknowledged(), 4);
  EXPECT_EQ(demo.Responder().ScreensSent(), 4);
  EXPECT_EQ(demo.TimeOuts(), 0);
}

}  // namespace

}  // namespace lumigrab
