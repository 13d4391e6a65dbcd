// virtual-ti92's work: send a screen over a virtual cable the number of times
// asked, with the pause between, reporting each transfer's outcome; during
// the pauses it answers the PC's screen requests.
#pragma once

#include <atomic>
#include <cstdint>
#include <ostream>
#include <vector>

#include "image/Picture.h"
#include "link/virtual/VirtualCable.h"
#include "tools/virtual_calculator/VirtualCalculatorCommand.h"

namespace lumigrab {

// The bytes of transfer number index (from 0): "DS", the layer count and the
// layers, with the faults asked for applied to the first transfer.
std::vector<uint8_t> PlannedTransfer(const Picture& screen, const VirtualCalculatorOptions& options,
                                     int index);

// Sends until done or stop becomes true; returns one of the kDevice exit
// statuses. Each transfer's outcome goes to out, a cable lost to problems.
int RunVirtualCalculator(const VirtualCalculatorOptions& options, const Picture& screen,
                         VirtualCable& cable, std::ostream& out, std::ostream& problems,
                         const std::atomic<bool>& stop);

}  // namespace lumigrab
