// A TI-89 Titanium on its own USB port behind the port list (--cable
// directlink): it stands behind both entries and answers screen requests
// through the calculator library's screen call. It carries no grey-level
// transfers: the calculator sends none on that port, so its lines read idle,
// and a caller waiting for them to change sleeps instead of polling.
#pragma once

#include <memory>

#include "link/PortBackend.h"
#include "link/ScreenSource.h"
#include "link/direct/TitaniumLink.h"

class DirectLinkBackend : public PortBackend, public ScreenSource {
 public:
  explicit DirectLinkBackend(std::unique_ptr<TitaniumLink> link = std::make_unique<TitaniumLink>());

  // Opens the calculator's port the first time (and again after it failed or
  // went away); the same calculator answers for either pair.
  std::string Claim(uint16_t dataPort) override;
  uint16_t Read(uint16_t) override { return 0xFFFF; }  // both lines high: idle
  void Write(uint16_t, uint16_t) override {}
  ScreenSource* Screens() override { return this; }
  bool CanWaitForLineChange() const override { return true; }
  // The lines never change: sleeps the whole limit.
  bool WaitForLineChange(std::chrono::milliseconds limit) override;
  std::string Describe() const override { return "the TI-89 Titanium on USB"; }
  std::string LinkName() const override { return "DirectLink"; }

  // Only a TI-89 Titanium has this port: auto and ti89t are asked, every
  // other model is refused with a reason.
  std::string FetchScreen(CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                          CalculatorModel& answered) override;

 private:
  std::unique_ptr<TitaniumLink> link_;
};
