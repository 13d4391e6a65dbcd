/*
 * Holds the parts of the bounded port that change with the time left: reads turn to fixed values
 * after the cut-off, and waits shrink to what remains.
 */
#include "tools/capture/BoundedBackend.h"

#include <algorithm>
#include <utility>

#include "link/Port.h"

namespace {

constexpr uint16_t kIdleStatus = StatusWord(true, true);

}  // namespace

BoundedBackend::BoundedBackend(PortBackend& inner, std::optional<Clock::time_point> deadline,
                               std::function<bool()> stopped)
    : inner_(inner), deadline_(deadline), stopped_(std::move(stopped)) {}

BoundedBackend::Clock::duration BoundedBackend::Within(Clock::duration limit) const {
  if (stopped_()) return {};
  // A deadline already passed gives a negative difference, which is raised to zero; limit itself
  // must not be negative.
  return deadline_ ? std::clamp<Clock::duration>(*deadline_ - Clock::now(), {}, limit) : limit;
}

uint16_t BoundedBackend::Read(uint16_t address) {
  if (CutOff()) return address == kLpt1Status || address == kLpt2Status ? kIdleStatus : 0;
  return inner_.Read(address);
}

bool BoundedBackend::WaitForLineChange(std::chrono::milliseconds limit) {
  // Rounded up: 0.4 ms left waits 1 ms, not 0.
  return inner_.WaitForLineChange(std::chrono::ceil<std::chrono::milliseconds>(Within(limit)));
}
