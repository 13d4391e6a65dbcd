#include "tools/capture/ReceiveLoop.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "transfer/ReceptionCycle.h"

namespace lumigrab {

namespace {

using Clock = std::chrono::steady_clock;

// How long an idle capture sleeps before looking at the lines again. A
// transfer holds its first line low until the PC answers, so nothing is missed.
constexpr auto kIdleLook = std::chrono::milliseconds(1);
// On a virtual cable the calculator taking a line wakes us, so we may sleep
// longer; the limit only bounds how late a cut-short file is noticed.
constexpr auto kIdleCableSleep = std::chrono::milliseconds(100);
// After an error the next header is read only once the lines have been
// quiet. The calculator gives up on a failed transfer about when our rest
// ends; one that is still in the middle of it would be read from the middle
// of a byte, and a shifted picture saved as if it were whole. A line that
// stays low longer than this is read as the window would read it.
constexpr auto kQuietWait = std::chrono::seconds(5);

// Sleeps until the lines may have changed: on a virtual cable until it
// changes, elsewhere a moment; at most until the wait allowed is over.
void SleepForChange(Link& link, const CutOff& cutOff) {
  if (link.WaitWhileIdle(kIdleCableSleep, cutOff)) return;
  std::this_thread::sleep_for(cutOff.Within(kIdleLook));
}

}  // namespace

ReceiveEnd ReceivePictures(Link& link, const CutOff& cutOff, std::ostream& log,
                           const HeadlessView::PauseFunction& pause,
                           const std::function<bool(const Picture&)>& take,
                           const std::function<bool()>& enough) {
  bool notKept = false;
  bool pictureArrived = false;
  std::optional<Clock::time_point> quietBy;  // after an error: until the lines were quiet
  HeadlessView view(
      log,
      [&](const Picture& picture) {
        pictureArrived = true;
        if (!notKept && !take(picture)) notKept = true;
      },
      [&](int milliseconds) {
        // After a whole picture, straight back to waiting: the next transfer
        // may follow at once. After an error the pause stays, so that the
        // calculator gives up and the line is quiet before the next header,
        // but it never runs past the time allowed.
        if (std::exchange(pictureArrived, false)) return;
        const auto allowed = cutOff.Within(std::chrono::milliseconds(milliseconds));
        pause(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(allowed).count()));
        quietBy = Clock::now() + kQuietWait;
      });

  view.SetStatusText(kWaitingText);
  while (!enough()) {
    if (const std::string lost = link.LostReason(); !lost.empty()) {
      log << "lumigrab-capture: " << lost << "\n";
      return ReceiveEnd::kLinkLost;
    }
    if (cutOff.PastDeadline()) return ReceiveEnd::kWaitedOut;
    // While both lines are released no transfer has begun: sleep, and look
    // again in a moment (on a virtual cable, when it changes) rather than
    // spend a whole byte time-out polling. A byte cable has no lines to look
    // at; its own wait for a first byte sleeps in the cable.
    const std::optional<bool> idle = link.LinesIdle();
    if (idle && *idle) {
      quietBy.reset();
      SleepForChange(link, cutOff);
      continue;
    }
    // Unless the line held is the first bit of a transfer begun since, which
    // waits for us.
    if (idle && quietBy && Clock::now() < *quietBy && !link.AnotherTransferStarted()) {
      SleepForChange(link, cutOff);
      continue;
    }
    quietBy.reset();
    pictureArrived = false;
    ReceptionCycle(view, link, cutOff);
    if (notKept) return ReceiveEnd::kNotKept;
  }
  return ReceiveEnd::kEnough;
}

}  // namespace lumigrab
