/*
 * Puts one register interface in front of two ways of reaching the port, with current_ pointing at
 * the one in use. Each claim starts the choice over, preferred way first, and must succeed before
 * Read or Write reaches a port.
 */
#include "link/parport/HardwareRegisters.h"

#include <utility>

#include "link/parport/DirectIoRegisters.h"

namespace lumigrab {

HardwareRegisters::HardwareRegisters()
    : HardwareRegisters(std::make_unique<PpdevRegisters>(), std::make_unique<DirectIoRegisters>()) {}

HardwareRegisters::HardwareRegisters(std::unique_ptr<PpdevRegisters> preferred,
                                         std::unique_ptr<Registers> fallback)
    : preferred_(std::move(preferred)), fallback_(std::move(fallback)) {}

std::string HardwareRegisters::Claim(uint16_t dataPort) {
  current_ = nullptr;
  const std::string preferredProblem = preferred_->Claim(dataPort);
  if (preferredProblem.empty()) {
    current_ = preferred_.get();
    return {};
  }
  // The answer belongs to the claim that just failed, so it is asked only now. It is false while
  // another driver holds the port, and the fallback is then not tried.
  if (!preferred_->DirectIoMayStandIn()) return preferredProblem;
  const std::string fallbackProblem = fallback_->Claim(dataPort);
  if (fallbackProblem.empty()) {
    current_ = fallback_.get();
    return {};
  }
  return preferredProblem + "; " + fallbackProblem;
}

uint16_t HardwareRegisters::Read(uint16_t address) {
  return current_ ? current_->Read(address) : 0xFFFF;
}

void HardwareRegisters::Write(uint16_t address, uint16_t value) {
  if (current_) current_->Write(address, value);
}

std::string HardwareRegisters::Describe() const { return current_ ? current_->Describe() : std::string(); }

}  // namespace lumigrab
