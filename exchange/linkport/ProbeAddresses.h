// Where auto looks for a calculator that ignores the ready check: the
// addresses its screen requests go to, one after the other.
#pragma once

#include <cstdint>
#include <vector>

namespace lumigrab {

// The addresses auto sends a screen request to once the ready check has
// found nobody: the fewest that reach every model that does not answer the
// ready check, those that most models take first (what an owner most
// likely has), the table's order between equals. A TI-83 takes the TI-82's
// address, a TI-86 the TI-85's.
std::vector<uint8_t> ProbeAddresses();

}  // namespace lumigrab
