// A TI-Nspire that is slow to send its screen, stopped by the caller's
// cut-off between its packets, and one whose packet comes too late for its
// request, which the next request throws away: through the link and the
// exchange, the real cable library and the fake libusb.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "exchange/choice/ExchangeChoice.h"
#include "link/direct/CalculatorLibraryLog.h"
#include "link/direct/DirectLink.h"
#include "tests/support/FetchScreen.h"
#include "tests/support/NspireCalculator.h"
#include "tests/support/NspireCalculatorEnds.h"
#include "tests/support/PacedUsbCalculator.h"

namespace lumigrab {

namespace {

using namespace std::chrono_literals;
using SlowNspire = PacedUsbCalculator<NspireCalculator>;

// Whether the PC's transfer acknowledges a packet of the screenshot service.
bool AcknowledgesScreenPart(const std::vector<uint8_t>& transfer) {
  return transfer.size() >= 16 && transfer[4] == 0x00 && transfer[5] == 0xFF && transfer[8] == 0x40 &&
         transfer[9] == 0x24;
}

// The screenshot requests the calculator has taken.
int ScreenRequests(NspireCalculator& calculator) {
  int count = 0;
  for (const uint16_t service : calculator.Asked()) count += service == 0x4024;
  return count;
}

const std::string kCutOff = "the request to the TI-Nspire was cut off before its screen came whole";

TEST(NspireCutOff, ASlowScreenEndsAtTheDeadlineOrTheStopBetweenItsPackets) {
  RouteCalculatorLibraryLog(false);
  const NspireEnd end = NspireEnds().front();
  // Each part of the screen well within the wait a read is allowed, and far
  // too slow for the whole screen to arrive before the test's guard.
  SlowNspire calculator(
      end.identity, [](const std::vector<uint8_t>& transfer) { return AcknowledgesScreenPart(transfer) ? 900ms : 0ms; },
      end.screen, end.productName);
  DirectLink link(IdentifyingUsbPort());
  link.Open();
  ASSERT_EQ(link.Problem(), "");
  Screen screen;
  CalculatorModel answered = CalculatorModel::kAuto;
  CutOff deadline;
  deadline.deadline = CutOff::Clock::now() + 2s;
  EXPECT_EQ(FetchScreen(link, CalculatorModel::kAuto, 2s, screen, answered, deadline), kCutOff);

  std::atomic<bool> stop{false};
  CutOff stopped;
  stopped.stopped = [&stop] { return stop.load(); };
  std::string error = "not yet";
  std::thread request([&] { error = FetchScreen(link, CalculatorModel::kAuto, 2s, screen, answered, stopped); });
  // Stopped once the screen has begun to come.
  EXPECT_TRUE(calculator.Wait([](NspireCalculator& far) { return ScreenRequests(far) >= 2; }));
  stop = true;
  request.join();
  EXPECT_EQ(error, kCutOff);
}

TEST(NspireCutOff, APacketTooLateForItsRequestIsThrownAwayByTheNext) {
  RouteCalculatorLibraryLog(false);
  for (const NspireEnd& end : NspireEnds()) {
    SCOPED_TRACE(end.name);
    int parts = 0;
    // The second part of the first screen comes past the wait; all else at once.
    SlowNspire calculator(
        end.identity,
        [&parts](const std::vector<uint8_t>& transfer) {
          return AcknowledgesScreenPart(transfer) && ++parts == 2 ? 2600ms : 0ms;
        },
        end.screen, end.productName);
    DirectLink link(IdentifyingUsbPort());
    link.Open();
    ASSERT_EQ(link.Problem(), "");
    Screen screen;
    CalculatorModel answered = CalculatorModel::kAuto;
    EXPECT_NE(FetchScreen(link, CalculatorModel::kAuto, 2s, screen, answered), "");
    for (int request = 0; request < 2; ++request) {
      SCOPED_TRACE(request);
      screen = {};
      ASSERT_EQ(FetchScreen(link, CalculatorModel::kAuto, 2s, screen, answered), "");
      EXPECT_TRUE(screen == end.screen);
    }
    EXPECT_EQ(calculator.Fault(), "");
  }
}

}  // namespace

}  // namespace lumigrab
