// Both ends of one virtual cable in a test: the calculator's end for the test
// to drive, and the PC's end as the handshake link's registers, LPT1 chosen.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "link/HandshakeLink.h"
#include "link/virtual/VirtualCable.h"
#include "link/virtual/VirtualCableRegisters.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

// How long the PC's end waits for each step of the calculator's thread: far
// longer than a loaded machine (under the sanitizers, at twice as many
// processes as cores) leaves a thread unscheduled, so that no test fails for
// a step that came late. What a test checks of a time-out it sets itself.
inline constexpr std::chrono::milliseconds kPatientPc = std::chrono::minutes(2);

class CableEndsTest : public ::testing::Test {
 protected:
  // Each PC access takes at least accessTime.
  void OpenBothEnds(std::chrono::microseconds accessTime) {
    std::string error;
    calculator_ = VirtualCable::Open(folder_ / "cable", CableEnd::kCalculator, error);
    ASSERT_TRUE(calculator_) << error;
    auto pcEnd = VirtualCable::Open(folder_ / "cable", CableEnd::kPc, error);
    ASSERT_TRUE(pcEnd) << error;
    pc_ = std::make_unique<VirtualCableRegisters>(std::move(pcEnd), accessTime);
    link_ = std::make_unique<HandshakeLink>(*pc_, kPatientPc);
    link_->SelectPort(0);
  }

  TempFolder folder_;
  std::unique_ptr<VirtualCable> calculator_;
  std::unique_ptr<VirtualCableRegisters> pc_;
  std::unique_ptr<HandshakeLink> link_;
};

}  // namespace lumigrab
