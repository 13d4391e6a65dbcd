/*
 * Tries two ways to a port pair in turn and forwards reads, writes and the description to the one
 * whose claim succeeded. Until Claim has succeeded, reads give 0xFFFF, writes are dropped and the
 * description is empty.
 */
#include "link/parport/HardwarePortBackend.h"

#include <utility>

#include "link/parport/DirectIoBackend.h"

HardwarePortBackend::HardwarePortBackend()
    : HardwarePortBackend(std::make_unique<PpdevBackend>(), std::make_unique<DirectIoBackend>()) {}

HardwarePortBackend::HardwarePortBackend(std::unique_ptr<PpdevBackend> preferred,
                                         std::unique_ptr<PortBackend> fallback)
    : preferred_(std::move(preferred)), fallback_(std::move(fallback)) {}

std::string HardwarePortBackend::Claim(uint16_t dataPort) {
  // Cleared first, so that a refused claim leaves no earlier backend reachable through Read or
  // Write.
  current_ = nullptr;
  const std::string preferredProblem = preferred_->Claim(dataPort);
  if (preferredProblem.empty()) {
    // Only borrowed: the unique_ptr member keeps ownership.
    current_ = preferred_.get();
    return {};
  }
  if (!preferred_->DirectIoMayStandIn()) return preferredProblem;
  const std::string fallbackProblem = fallback_->Claim(dataPort);
  if (fallbackProblem.empty()) {
    current_ = fallback_.get();
    return {};
  }
  return preferredProblem + "; " + fallbackProblem;
}

uint16_t HardwarePortBackend::Read(uint16_t address) {
  return current_ ? current_->Read(address) : 0xFFFF;
}

void HardwarePortBackend::Write(uint16_t address, uint16_t value) {
  if (current_) current_->Write(address, value);
}

std::string HardwarePortBackend::Describe() const { return current_ ? current_->Describe() : std::string(); }
