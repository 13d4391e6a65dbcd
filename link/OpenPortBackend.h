// The one place that decides what stands behind the port registers.
#pragma once

#include <memory>
#include <string>

#include "link/PortBackend.h"

struct BackendChoice {
  enum class Kind { kHardware, kDemo, kVirtualCable };
  Kind kind = Kind::kHardware;
  std::string cablePath;  // for kVirtualCable
};

// The backend for choice; nullptr with error set when it cannot be opened at
// all. (A hardware port that refuses access still gives a backend: its claim
// says why, and the window shows it.)
std::unique_ptr<PortBackend> OpenPortBackend(const BackendChoice& choice, std::string& error);
