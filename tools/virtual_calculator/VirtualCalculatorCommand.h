// The command line of virtual-ti92, a calculator at the far end of a virtual
// cable that sends a picture a given number of times, or only answers the
// PC's screen requests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/Calculators.h"
#include "tools/common/ToolArguments.h"

namespace lumigrab {

struct VirtualCalculatorOptions {
  std::string cable;
  std::string image;  // empty: the built-in test screen for the layer count
  int layers = 3;
  int count = 1;
  double intervalSeconds = 3;
  // Faults for testing the PC's side; they apply to the first transfer only.
  std::optional<std::array<uint8_t, 3>> header;
  std::optional<size_t> stopAfter;
  bool badChecksumOnce = false;  // spoil the checksum of the first screen sent in answer to a request
  CalculatorModel model = CalculatorModel::kAuto;  // answers screen requests as this (auto: a TI-92)
  bool anyAddress = false;  // takes up a request addressed to any model, not only its own
  bool listen = false;      // sends nothing: only answers requests until stopped
  bool sharedCable = false;  // the cable may be another user's or writable by others
};

using VirtualCalculatorCommand = ToolCommand<VirtualCalculatorOptions>;

// Exit statuses.
inline constexpr int kCalculatorDone = 0;
inline constexpr int kCalculatorFailed = 1;  // the cable or the picture could not be used
inline constexpr int kCalculatorBadArguments = 2;
inline constexpr int kCalculatorTimedOut = 3;  // at least one transfer got no answer in time
inline constexpr int kCalculatorInterrupted = 130;

std::string VirtualCalculatorUsage();

// words: the arguments after the program's name (see ArgumentWords).
VirtualCalculatorCommand ParseVirtualCalculatorCommand(const std::vector<std::string>& words);

}  // namespace lumigrab
