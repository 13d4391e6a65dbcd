// The tools' times given in seconds (--wait, --interval), as durations the
// clocks can hold. A number too large for any real wait is taken as for ever
// rather than left to overflow the clock into a wait of no time at all.
#pragma once

#include <chrono>

namespace lumigrab {

// From this many seconds (over three years) on a wait has no end. Smaller
// than the clock could hold, so that a time this far ahead still fits, and
// so that it fits the cable library's own time-out in tenths of a second.
inline constexpr double kForEverSeconds = 1e8;

// seconds (from 0 up) as a duration of the steady clock, at most kForEverSeconds.
std::chrono::steady_clock::duration WaitDuration(double seconds);

// seconds as whole milliseconds, rounded up, at most kForEverSeconds.
std::chrono::milliseconds WaitMilliseconds(double seconds);

}  // namespace lumigrab
