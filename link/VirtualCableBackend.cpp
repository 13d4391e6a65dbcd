#include "link/VirtualCableBackend.h"

#include <sched.h>

#include <utility>

#include "link/Port.h"

std::unique_ptr<VirtualCableBackend> VirtualCableBackend::Open(const std::string& path,
                                                               std::string& error,
                                                               std::chrono::nanoseconds accessTime) {
  auto cable = VirtualCable::Open(path, error);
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
  // A busy wait: sleeping would take far longer than a port access. Yielding
  // on the way costs next to nothing on an idle machine, and on a busy one it
  // lets the calculator's process run, which is what the PC is waiting for.
  while (std::chrono::steady_clock::now() - start < accessTime_) sched_yield();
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
