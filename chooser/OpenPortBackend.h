// The one place that decides what stands behind the port registers.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "link/PortBackend.h"
#include "link/cable/ByteCable.h"

struct BackendChoice {
  enum class Kind { kHardware, kDemo, kVirtualCable, kParport, kByteCable };
  Kind kind = Kind::kHardware;
  std::string cablePath;  // for kVirtualCable
  // Each virtual cable access takes at least this long, as on a real port. A
  // longer time stretches the byte time-out (20000 polls) with it, for a
  // calculator process that a busy machine may leave waiting.
  std::chrono::nanoseconds cableAccessTime = std::chrono::microseconds(1);
  // kParport: the ppdev node; kByteCable: the serial port (none for SilverLink).
  std::string device = {};
  ByteCableModel byteCable = ByteCableModel::kSilverLink;  // for kByteCable
  // Lets the cable library's own log through to standard error.
  bool verbose = false;
};

// The backend for choice; nullptr with error set when it cannot be opened at
// all. (A port or cable that refuses access still gives a backend: its claim
// says why, and the window shows it.)
std::unique_ptr<PortBackend> OpenPortBackend(const BackendChoice& choice, std::string& error);
