#include "link/VirtualCableBackend.h"

#include <utility>

#include "link/Port.h"

std::unique_ptr<VirtualCableBackend> VirtualCableBackend::Open(const std::string& path,
                                                               std::string& error,
                                                               std::chrono::nanoseconds accessTime) {
  auto cable = VirtualCable::Open(path, CableEnd::kPc, error);
  if (!cable) return nullptr;
  return std::make_unique<VirtualCableBackend>(std::move(cable), accessTime);
}

VirtualCableBackend::VirtualCableBackend(std::unique_ptr<VirtualCable> cable,
                                         std::chrono::nanoseconds accessTime)
    : cable_(std::move(cable)), accessTime_(accessTime) {}

VirtualCableBackend::~VirtualCableBackend() {
  if (cable_->PcData() != kCableIdleData) cable_->SetPcData(kCableIdleData);
}

void VirtualCableBackend::WaitOutAccess(std::chrono::steady_clock::time_point start) const {
  // A busy wait: sleeping would take far longer than a port access. No
  // yielding either: on a busy machine a yield can hand the processor to
  // another process for a whole time slice, and the calculator's end does not
  // need it, because it sleeps until the cable changes and is woken then.
  while (std::chrono::steady_clock::now() - start < accessTime_) {
  }
}

uint16_t VirtualCableBackend::Read(uint16_t address) {
  const auto start = std::chrono::steady_clock::now();
  const bool isStatus = address == kLpt1Status || address == kLpt2Status;
  const uint16_t value = isStatus ? cable_->StatusWord() : cable_->PcData();
  WaitOutAccess(start);
  return value;
}

void VirtualCableBackend::Write(uint16_t address, uint16_t value) {
  const auto start = std::chrono::steady_clock::now();
  if (address == kLpt1Data || address == kLpt2Data) cable_->SetPcData(value & 0xFF);
  WaitOutAccess(start);
}
