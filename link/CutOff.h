// When a caller wants no more waiting: the time it allowed (lumigrab-capture's
// --wait) and whether the user asked to stop. Handed to the calls that wait
// on the link, so a transfer in progress ends at once instead of holding the
// caller; the default cuts nothing off.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace lumigrab {

struct CutOff {
  using Clock = std::chrono::steady_clock;

  std::optional<Clock::time_point> deadline;
  std::function<bool()> stopped;  // empty: the user cannot ask to stop

  bool PastDeadline() const { return deadline && Clock::now() >= *deadline; }
  bool Stopped() const { return stopped && stopped(); }
  // Past the deadline or asked to stop: nothing more is to be waited for.
  bool Reached() const { return Stopped() || PastDeadline(); }
  // How long until the deadline, at most limit; nothing once cut off.
  Clock::duration Within(Clock::duration limit) const {
    if (Stopped()) return {};
    if (!deadline) return limit;
    const Clock::duration left = *deadline - Clock::now();
    return left < Clock::duration{} ? Clock::duration{} : left < limit ? left : limit;
  }
};

}  // namespace lumigrab
