// How a virtual cable's file comes to be: its fresh contents, and a new file
// that no end ever sees half written.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link/virtual/VirtualCable.h"

namespace lumigrab {

// The 64 bytes of a fresh cable: what a new file holds, and what a cable
// whose file was shrunk under it reads from then on (idle).
std::array<uint8_t, kCableFileSize> FreshCableContents();

// Creates a fresh cable file at path without anyone ever seeing it half
// written: the bytes go to a temporary name first, which is then published
// under path only if path is still free. Losing that race to the other end is
// fine: its file is just as good. Empty on success, otherwise why not.
std::string PublishFreshCable(const std::string& path);

}  // namespace lumigrab
