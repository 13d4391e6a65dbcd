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
    link_ = std::make_unique<HandshakeLink>(*pc_);
    link_->SelectPort(0);
  }

  TempFolder folder_;
  std::unique_ptr<VirtualCable> calculator_;
  std::unique_ptr<VirtualCableRegisters> pc_;
  std::unique_ptr<HandshakeLink> link_;
};

}  // namespace lumigrab
