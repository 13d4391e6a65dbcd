#include <gtest/gtest.h>

#include "link/DirectIoBackend.h"
#include "link/Port.h"

namespace {

// Whether or not this process may do port I/O, nothing here may fault: an
// I/O instruction without the right would kill the test process.
TEST(DirectIoBackend, NoPortInstructionWithoutTheRight) {
  DirectIoBackend backend;
  EXPECT_EQ(backend.Read(kLpt1Status), 0xFFFF);  // nothing claimed yet
  backend.Write(kLpt1Data, 3);

  const std::string problem = backend.Claim(kLpt1Data);
  if (!problem.empty()) {
    EXPECT_NE(problem.find("0x378-0x37A"), std::string::npos) << problem;
    EXPECT_EQ(backend.Read(kLpt1Status), 0xFFFF);
  }
  // The other pair was never granted, whatever happened to this one.
  EXPECT_EQ(backend.Read(kLpt2Status), 0xFFFF);
  backend.Write(kLpt2Data, 3);
}

}  // namespace
