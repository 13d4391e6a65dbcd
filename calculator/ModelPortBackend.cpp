#include "calculator/ModelPortBackend.h"

#include <utility>

#include "protocol/Lines.h"

namespace {

// Steps of idle lines before the calculator starts an answer: the PC must
// first see the last bit's answer let go, or it would take the answer's
// first bit for it.
constexpr int kTurnaroundSteps = 4;

}  // namespace

void ModelPortBackend::Answer() {
  for (uint8_t byte : device_.TakeReceived()) {
    received_.push_back(byte);
    std::vector<uint8_t> reply = responder_.Take(byte);
    reply_.insert(reply_.end(), reply.begin(), reply.end());
    quietSteps_ = 0;
  }
  if (reply_.empty() || device_.Busy() || device_.Receiving()) return;
  const LineLevels levels = Levels();
  quietSteps_ = levels.aHigh && levels.bHigh ? quietSteps_ + 1 : 0;
  if (quietSteps_ > kTurnaroundSteps) device_.Send(std::exchange(reply_, {}));
}

void ModelPortBackend::Advance() {
  ++accesses_;
  const LineLevels levels = Levels();
  device_.Step(levels.aHigh, levels.bHigh);
  Answer();
}

uint16_t ModelPortBackend::Read(uint16_t address) {
  Advance();
  const bool isStatus = address == kLpt1Status || address == kLpt2Status;
  const LineLevels levels = Levels();
  return isStatus ? StatusWord(levels.aHigh, levels.bHigh) : data_;
}

void ModelPortBackend::Write(uint16_t address, uint16_t value) {
  if (address == kLpt1Data || address == kLpt2Data) data_ = value & 0xFF;
  Advance();
}
