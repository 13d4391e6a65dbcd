// What one reception cycle should have done, worked out from nothing but the
// results of the ReceiveByte calls it made and the transfer format: how many
// bytes it asks for, what the user sees, and the picture it leaves.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "image/Picture.h"

namespace lumigrab {

// 1, 2 or 3 when the first three results form an accepted header, else 0.
int AcceptedLayers(const std::vector<int>& results);

// True when results hold an accepted header and all of its layer bytes.
bool TransferComplete(const std::vector<int>& results);

// How many calls the cycle must have made, given the results of its calls.
size_t ExpectedCalls(const std::vector<int>& results);

// The view's event lines (as CheckingView writes them) for those results.
std::vector<std::string> ExpectedEvents(const std::vector<int>& results);

// The picture after the cycle, given the one before.
Picture ExpectedPicture(const std::vector<int>& results, const Picture& before);

}  // namespace lumigrab
