// Both ends of one virtual cable in a test: the calculator's end for the test
// to drive, and the PC's end behind the port registers with LPT1 chosen.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "link/Port.h"
#include "link/virtual/VirtualCable.h"
#include "link/virtual/VirtualCableRegisters.h"
#include "tests/support/TempFolder.h"

class CableEndsTest : public ::testing::Test {
 protected:
  // Each PC access takes at least accessTime.
  void OpenBothEnds(std::chrono::microseconds accessTime) {
    std::string error;
    device_ = VirtualCable::Open(folder_ / "cable", CableEnd::kCalculator, error);
    ASSERT_TRUE(device_) << error;
    auto pcEnd = VirtualCable::Open(folder_ / "cable", CableEnd::kPc, error);
    ASSERT_TRUE(pcEnd) << error;
    pc_ = std::make_unique<VirtualCableRegisters>(std::move(pcEnd), accessTime);
    UsePortBackend(pc_.get());
    SelectPort(0);
  }
  void TearDown() override { UsePortBackend(nullptr); }

  TempFolder folder_;
  std::unique_ptr<VirtualCable> device_;
  std::unique_ptr<VirtualCableRegisters> pc_;
};
