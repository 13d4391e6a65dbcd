// The port as lumigrab-capture sees it: the real backend, cut off once the
// time the user allowed has run out or the user asked to stop, so that a
// transfer in progress then ends at once instead of holding the tool.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "link/PortBackend.h"

// Stands between the port and the real backend and ends a transfer that
// runs past the time the user allowed (or past a stop request): from then on
// the lines read idle without asking the backend (however slow its
// accesses), so the byte in progress times out at once. Writes still go
// through, so lines the PC holds are let go.
class BoundedBackend : public PortBackend {
 public:
  using Clock = std::chrono::steady_clock;

  BoundedBackend(PortBackend& inner, std::optional<Clock::time_point> deadline,
                 std::function<bool()> stopped = [] { return false; });

  bool PastDeadline() const { return deadline_ && Clock::now() >= *deadline_; }
  // Past the deadline or asked to stop: nothing more is to be waited for.
  bool CutOff() const { return stopped_() || PastDeadline(); }
  bool Stopped() const { return stopped_(); }
  // How long until the deadline, at most limit; nothing once cut off.
  Clock::duration Within(Clock::duration limit) const;

  std::string Claim(uint16_t dataPort) override { return inner_.Claim(dataPort); }
  uint16_t Read(uint16_t address) override;
  void Write(uint16_t address, uint16_t value) override { inner_.Write(address, value); }
  // A byte cable keeps its own time-outs (a byte at most 1.5 s), so the
  // deadline holds within one of them without standing between.
  ByteSource* Bytes() override { return inner_.Bytes(); }
  // A calculator library that fetches the screen itself keeps its own
  // time-outs as well.
  ScreenSource* Screens() override { return inner_.Screens(); }
  bool CanWaitForLineChange() const override { return inner_.CanWaitForLineChange(); }
  bool WaitForLineChange(std::chrono::milliseconds limit) override;
  std::string LostReason() const override { return inner_.LostReason(); }
  std::string LostStatus() const override { return inner_.LostStatus(); }
  std::string Describe() const override { return inner_.Describe(); }
  std::string LinkName() const override { return inner_.LinkName(); }

 private:
  PortBackend& inner_;
  std::optional<Clock::time_point> deadline_;
  std::function<bool()> stopped_;
};
