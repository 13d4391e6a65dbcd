// Why a ppdev port could not be had, in words a user can act on. Each text
// reads on after "No access to LPT1: ".
#pragma once

#include <string>

#include "link/NodeAccess.h"

namespace lumigrab {

// Opening the node failed with error (an errno value).
std::string OpenProblem(const std::string& node, int error);

// Claiming the port failed with error.
std::string ClaimProblem(const std::string& node, int error);

// Another driver has the port claimed; activeDevice is its name.
std::string BusyProblem(const std::string& node, const std::string& activeDevice);

}  // namespace lumigrab
