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

PortBackend* UsableBackend() { return PairReady() ? activeBackend : nullptr; }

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

std::string LostLinkText() { return activeBackend ? activeBackend->LostReason() : std::string(); }

std::string LostLinkStatus() {
  return activeBackend ? activeBackend->LostStatus() : std::string();
}
