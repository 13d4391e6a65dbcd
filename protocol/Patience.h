// How long each end of the link waits for the other before giving up: the
// calculator's own patience, which the PC's clock-bounded waits match.
#pragma once

#include <chrono>

namespace lumigrab {

// The calculator waits this long for each answer or release of a line, and
// the PC this long for each step of a byte that is under way.
inline constexpr std::chrono::milliseconds kCalculatorPatience{1500};

// The PC's rest after a picture or an error, before it listens again: no
// shorter than the calculator's patience, so a calculator left half-way has
// given up by then.
inline constexpr int kResultPauseMs = 1500;

}  // namespace lumigrab
