#include "tools/capture/Capture.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "link/Port.h"
#include "tools/capture/OutputCheck.h"
#include "tools/capture/PictureOutput.h"
#include "tools/capture/ScreenCapture.h"
#include "tools/common/WaitTime.h"
#include "transfer/ReceptionCycle.h"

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
// The data register's value with both of the PC's lines released.
constexpr uint16_t kReleasedData = 3;

// Stands between the port and the real backend and ends a transfer that
// runs past the time the user allowed: from then on the lines read idle
// without asking the backend (however slow its accesses), so the byte in
// progress times out at once. Writes still go through, so lines the PC holds
// are let go.
class BoundedBackend : public PortBackend {
 public:
  BoundedBackend(PortBackend& inner, std::optional<Clock::time_point> deadline)
      : inner_(inner), deadline_(deadline) {}

  bool PastDeadline() const { return deadline_ && Clock::now() >= *deadline_; }
  // How long until the deadline, at most limit.
  Clock::duration Within(Clock::duration limit) const {
    return deadline_ ? std::clamp<Clock::duration>(*deadline_ - Clock::now(), {}, limit) : limit;
  }

  std::string Claim(uint16_t dataPort) override { return inner_.Claim(dataPort); }
  uint16_t Read(uint16_t address) override {
    if (PastDeadline()) return address == kLpt1Status || address == kLpt2Status ? kIdleStatus : 0;
    return inner_.Read(address);
  }
  void Write(uint16_t address, uint16_t value) override { inner_.Write(address, value); }
  // A byte cable keeps its own time-outs (a byte at most 1.5 s), so the
  // deadline holds within one of them without standing between.
  ByteSource* Bytes() override { return inner_.Bytes(); }
  bool CanWaitForLineChange() const override { return inner_.CanWaitForLineChange(); }
  bool WaitForLineChange(std::chrono::milliseconds limit) override {
    return inner_.WaitForLineChange(std::chrono::ceil<std::chrono::milliseconds>(Within(limit)));
  }
  std::string LostReason() const override { return inner_.LostReason(); }
  std::string Describe() const override { return inner_.Describe(); }
  std::string LinkName() const override { return inner_.LinkName(); }

 private:
  static constexpr uint16_t kIdleStatus = StatusWord(true, true);
  PortBackend& inner_;
  std::optional<Clock::time_point> deadline_;
};

// Leaves no pointer to the caller's backend behind in the port globals.
struct BackendInUse {
  explicit BackendInUse(PortBackend& backend) { UsePortBackend(&backend); }
  ~BackendInUse() { UsePortBackend(nullptr); }
};

bool LinesIdle() {
  constexpr int kBothIdle = kLineA | kLineB;
  return (ReadPort(StatusPort) & kBothIdle) == kBothIdle;
}

// Sleeps until the lines may have changed: on a virtual cable until it
// changes, elsewhere a moment; at most until the wait allowed is over.
void SleepForChange(BoundedBackend& bounded) {
  if (bounded.CanWaitForLineChange()) {
    bounded.WaitForLineChange(kIdleCableSleep);
    return;
  }
  std::this_thread::sleep_for(bounded.Within(kIdleLook));
}

}  // namespace

int RunCapture(const CaptureOptions& options, PortBackend& backend, std::ostream& log,
               std::ostream& saved, const HeadlessView::PauseFunction& pause) {
  // Before the calculator is asked for anything: a picture that arrives for
  // a name that cannot be written is lost.
  if (const std::string problem = OutputProblem(options); !problem.empty()) {
    log << "lumigrab-capture: " << problem << "\n";
    return kCaptureFailed;
  }
  const auto start = Clock::now();
  std::optional<Clock::time_point> deadline;
  if (options.waitSeconds)
    deadline = start + WaitDuration(*options.waitSeconds);
  BoundedBackend bounded(backend, deadline);
  BackendInUse inUse(bounded);
  SelectPort(options.portIndex);
  if (const std::string noAccess = NoAccessText(); !noAccess.empty()) {
    log << noAccess << "\n";
    return kCaptureFailed;
  }
  if (const std::string where = PortDescription(); !where.empty()) log << where << "\n";
  if (options.requestScreen)
    return CaptureScreen(options, log, saved, [&bounded] { return bounded.PastDeadline(); });

  int savedCount = 0;
  bool saveFailed = false;
  bool pictureArrived = false;
  std::optional<Clock::time_point> quietBy;  // after an error: until the lines were quiet
  HeadlessView view(
      log,
      [&](const Picture& picture) {
        pictureArrived = true;
        if (saveFailed) return;
        if (!WritePicture(options, savedCount + 1, picture, log, saved)) {
          saveFailed = true;
          return;
        }
        ++savedCount;
      },
      [&](int milliseconds) {
        // After a whole picture, straight back to waiting: the next transfer
        // may follow at once. After an error the pause stays, so that the
        // calculator gives up and the line is quiet before the next header,
        // but it never runs past the time allowed.
        if (std::exchange(pictureArrived, false)) return;
        const auto allowed = bounded.Within(std::chrono::milliseconds(milliseconds));
        pause(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(allowed).count()));
        // A byte that timed out may have left our answer on a line; let go
        // of it, or the lines could never look quiet.
        WritePort(DataPort, kReleasedData);
        quietBy = Clock::now() + kQuietWait;
      });

  const bool registerLink = backend.Bytes() == nullptr;
  view.SetStatusText(kWaitingText);
  while (savedCount < options.count) {
    if (const std::string lost = LostLinkText(); !lost.empty()) {
      log << "lumigrab-capture: " << lost << "\n";
      return kCaptureFailed;
    }
    if (bounded.PastDeadline()) {
      log << "lumigrab-capture: " << savedCount << " of " << options.count
          << " pictures arrived within " << *options.waitSeconds << " s\n";
      return kCaptureWaitedOut;
    }
    // While both lines are released no transfer has begun: sleep, and look
    // again in a moment (on a virtual cable, when it changes) rather than
    // spend a whole byte time-out polling. A byte cable has no lines to look
    // at; its own wait for a first byte sleeps in the cable.
    if (registerLink && LinesIdle()) {
      quietBy.reset();
      SleepForChange(bounded);
      continue;
    }
    if (registerLink && quietBy && Clock::now() < *quietBy) {
      SleepForChange(bounded);
      continue;
    }
    quietBy.reset();
    pictureArrived = false;
    ReceptionCycle(view);
    if (saveFailed) return kCaptureFailed;
  }
  return kCaptureDone;
}
