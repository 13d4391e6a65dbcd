#include "link/Port.h"

#include "link/ByteSource.h"
#include "link/PortBackend.h"

uint16_t StatusPort = 0;
uint16_t DataPort = 0;

namespace {

// What stands behind the current pair, and whether it answered the claim.
PortBackend* activeBackend = nullptr;
std::string problem;

bool IsKnownRegister(uint16_t address) {
  return address == kLpt1Status || address == kLpt1Data || address == kLpt2Status ||
         address == kLpt2Data;
}

std::string EntryName() { return DataPort == kLpt2Data ? "LPT2" : "LPT1"; }

bool PairReady() { return DataPort != 0 && activeBackend != nullptr && problem.empty(); }

void ClaimCurrentPair() {
  problem.clear();
  if (DataPort != 0 && activeBackend != nullptr) problem = activeBackend->Claim(DataPort);
}

// Waits for `line` to read 1, counting each poll. False when the count passes
// the limit first.
bool WaitForRelease(int line, int& polls) {
  while ((ReadPort(StatusPort) & line) == 0) {
    if (++polls > kPollLimit) return false;
  }
  return true;
}

}  // namespace

void UsePortBackend(PortBackend* backend) {
  activeBackend = backend;
  ClaimCurrentPair();
}

const std::string& PortProblem() { return problem; }

std::string NoAccessText() {
  if (problem.empty()) return {};
  std::string name = activeBackend != nullptr ? activeBackend->LinkName() : std::string();
  if (name.empty()) name = EntryName();
  return "No access to " + name + ": " + problem;
}

std::string PortDescription() {
  if (!PairReady()) return {};
  const std::string what = activeBackend->Describe();
  return what.empty() ? std::string() : EntryName() + " is " + what;
}

ByteSource* CurrentByteSource() { return PairReady() ? activeBackend->Bytes() : nullptr; }

uint16_t ReadPort(uint16_t address) {
  if (!IsKnownRegister(address) || activeBackend == nullptr) return 0xFFFF;
  return activeBackend->Read(address);
}

void WritePort(uint16_t address, uint16_t value) {
  if (!IsKnownRegister(address) || activeBackend == nullptr) return;
  activeBackend->Write(address, value);
}

void SelectPort(int index) {
  if (index == 0) {
    StatusPort = kLpt1Status;
    DataPort = kLpt1Data;
  } else if (index == 1) {
    StatusPort = kLpt2Status;
    DataPort = kLpt2Data;
  } else {
    return;
  }
  ClaimCurrentPair();
}

int ReceiveByte() {
  if (!PairReady()) return -1;
  if (ByteSource* source = activeBackend->Bytes()) return source->ReceiveByte();
  constexpr int kBothIdle = kLineA | kLineB;
  int polls = 0;  // shared by every wait of all eight bits
  int byte = 0;
  for (int bit = 0; bit < 8; ++bit) {
    int s = ReadPort(StatusPort) & kBothIdle;
    while (s == kBothIdle) {
      s = ReadPort(StatusPort) & kBothIdle;
      if (++polls > kPollLimit) return -1;
    }
    // Line B low alone: a 1, answered on line A while waiting for B to be
    // released. Line A low (B either way): a 0, answered on B, waiting for A.
    const bool one = s == kLineA;
    byte = (byte >> 1) | (one ? 0x80 : 0);
    WritePort(DataPort, one ? 1 : 2);
    const bool released = WaitForRelease(one ? kLineB : kLineA, polls);
    // Let our answer go even when giving up: left held through the caller's
    // pause, it would look to the calculator as if the PC were sending, and
    // our next poll would read our own line as a bit.
    WritePort(DataPort, 3);
    if (!released) return -1;
    // Settling delay before the next bit.
    for (int i = 0; i < 3; ++i) ReadPort(StatusPort);
  }
  return byte;
}

std::string LostLinkText() { return activeBackend ? activeBackend->LostReason() : std::string(); }

bool WaitWhileLinesIdle(std::chrono::milliseconds limit) {
  if (!PairReady() || activeBackend->Bytes() != nullptr || !activeBackend->CanWaitForLineChange())
    return false;
  constexpr int kBothIdle = kLineA | kLineB;
  if ((ReadPort(StatusPort) & kBothIdle) != kBothIdle) return false;
  return activeBackend->WaitForLineChange(limit);
}
