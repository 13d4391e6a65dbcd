#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "link/parport/DirectIoRegisters.h"
#include "protocol/Lines.h"

namespace lumigrab {

namespace {

// Whether or not this process may do port I/O, nothing here may fault: an
// I/O instruction without the right would kill the test process.
TEST(DirectIoRegisters, NoPortInstructionWithoutTheRight) {
  DirectIoRegisters backend;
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

namespace {

// Stands in for ioperm(): fails with a set errno, and records what was asked.
int failWith = 0;
std::vector<unsigned long> asked;
int FakeIoperm(unsigned long from, unsigned long, int turnOn) {
  if (turnOn) asked.push_back(from);
  if (failWith == 0) return 0;
  errno = failWith;
  return -1;
}

TEST(DirectIoRegisters, RefusalsAreToldInWordsAUserCanAct) {
  struct Case {
    int error;
    std::string claim;
  };
  const Case cases[] = {
      {EPERM, "direct access to I/O ports 0x378-0x37A was refused; run as root or grant CAP_SYS_RAWIO"},
      // Virtual machines and containers: the call itself is missing.
      {ENOSYS, "this system does not allow direct port access (I/O ports 0x378-0x37A)"},
      {EINVAL, "direct access to I/O ports 0x378-0x37A failed: Invalid argument"},
  };
  for (const Case& c : cases) {
    failWith = c.error;
    DirectIoRegisters backend(&FakeIoperm);
    EXPECT_EQ(backend.Claim(kLpt1Data), c.claim);
    EXPECT_EQ(backend.Describe(), "");
  }
  failWith = 0;
  DirectIoRegisters backend(&FakeIoperm);
  asked.clear();
  EXPECT_EQ(backend.Claim(kLpt2Data), "");
  EXPECT_EQ(asked, std::vector<unsigned long>{kLpt2Data});
  EXPECT_EQ(backend.Describe(), "I/O ports 0x278-0x27A, reached directly");
}

}  // namespace

}  // namespace lumigrab
