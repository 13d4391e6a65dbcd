// The live view's and the recording's count: frames and the rate since the
// start, as the status bar shows them.
#include <gtest/gtest.h>

#include "app/FrameRate.h"

namespace lumigrab {

namespace {

TEST(FrameRate, SaysHowManyAndHowFast) {
  using std::chrono::milliseconds;
  const FrameRate::Clock::time_point start{};
  const struct {
    int frames;
    milliseconds after;
    const char* text;
  } cases[] = {
      {0, milliseconds(0), "Live view: 0 frames, 0.0 per second"},  // no time yet: no rate
      {1, milliseconds(500), "Live view: 1 frame, 2.0 per second"},
      {12, milliseconds(3871), "Live view: 12 frames, 3.1 per second"},
      {250, milliseconds(20000), "Live view: 250 frames, 12.5 per second"},
  };
  for (const auto& c : cases) {
    FrameRate rate;
    rate.Start(start);
    for (int i = 0; i < c.frames; ++i) rate.Add();
    EXPECT_EQ(rate.Text("Live view", start + c.after), c.text);
  }
}

TEST(FrameRate, StartingAgainCountsFromNothing) {
  FrameRate rate;
  const FrameRate::Clock::time_point start{};
  rate.Start(start);
  rate.Add();
  rate.Start(start + std::chrono::seconds(10));
  EXPECT_EQ(rate.Frames(), 0);
  rate.Add();
  EXPECT_EQ(rate.Text("Recording", start + std::chrono::seconds(11)), "Recording: 1 frame, 1.0 per second");
}

}  // namespace

}  // namespace lumigrab
