// The PC's end of a virtual cable behind the port registers: the same cable
// answers behind both pairs. Each access takes at least a set time, as on a
// real port, so the poll-count time-out keeps its real-world length.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "link/PortBackend.h"
#include "link/VirtualCable.h"

class VirtualCableBackend : public PortBackend {
 public:
  // About what one access to a real parallel port costs.
  static constexpr std::chrono::nanoseconds kAccessTime = std::chrono::microseconds(1);

  // Opens (or creates) the cable file as its PC end; nullptr with error set
  // when it cannot, or when another PC is attached.
  static std::unique_ptr<VirtualCableBackend> Open(const std::string& path, std::string& error,
                                                   std::chrono::nanoseconds accessTime = kAccessTime);

  explicit VirtualCableBackend(std::unique_ptr<VirtualCable> cable,
                               std::chrono::nanoseconds accessTime = kAccessTime);
  // Leaves both of the PC's lines released, so that a later run on the same
  // file does not start with a line this run left low.
  ~VirtualCableBackend() override;

  std::string Claim(uint16_t) override { return {}; }
  uint16_t Read(uint16_t address) override;
  void Write(uint16_t address, uint16_t value) override;

  VirtualCable& Cable() { return *cable_; }

 private:
  void WaitOutAccess(std::chrono::steady_clock::time_point start) const;

  std::unique_ptr<VirtualCable> cable_;
  std::chrono::nanoseconds accessTime_;
};
