#include "tools/common/WaitTime.h"

#include <algorithm>

namespace lumigrab {

namespace {

// Converting a double that the target cannot hold is undefined, so the
// number is bounded while it is still a double.
std::chrono::duration<double> Bounded(double seconds) {
  return std::chrono::duration<double>(std::clamp(seconds, 0.0, kForEverSeconds));
}

}  // namespace

std::chrono::steady_clock::duration WaitDuration(double seconds) {
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(Bounded(seconds));
}

std::chrono::milliseconds WaitMilliseconds(double seconds) {
  return std::chrono::ceil<std::chrono::milliseconds>(Bounded(seconds));
}

}  // namespace lumigrab
