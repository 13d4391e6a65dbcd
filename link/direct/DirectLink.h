// A TI-89 Titanium on its own USB port as the link (--cable directlink): it
// stands behind both entries of the port list and fetches the screen through
// the calculator library's screen call. It carries no transfers: the
// calculator starts none on that port and no byte of ours goes over it, so a
// caller waiting for activity sleeps instead of polling.
#pragma once

#include <memory>

#include "link/Link.h"
#include "link/direct/TitaniumPort.h"

namespace lumigrab {

class DirectLink : public Link {
 public:
  explicit DirectLink(std::unique_ptr<TitaniumPort> port = std::make_unique<TitaniumPort>());

  // Nothing ever arrives: sleeps the whole limit (as cutOff allows).
  bool WaitWhileIdle(std::chrono::milliseconds limit, const CutOff& cutOff = {}) override;
  std::optional<bool> LinesIdle() override { return Usable() ? std::optional<bool>(true) : std::nullopt; }

  std::string Name() const override { return "DirectLink"; }
  std::string Describe() const override { return "the TI-89 Titanium on USB"; }

 protected:
  // Opens the calculator's port the first time (and again after it failed or
  // went away); the same calculator answers for either entry.
  std::string Open(int) override { return port_->Open(); }
  // No transfer arrives on this port.
  int Receive(const ByteWait&, const CutOff&) override { return -1; }
  std::string Send(const std::vector<uint8_t>&, const CutOff&) override;
  // Only a TI-89 Titanium has this port: auto and ti89t are asked, every
  // other model is refused with a reason.
  std::string AskForScreen(CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                           CalculatorModel& answered, const CutOff& cutOff) override;

 private:
  std::unique_ptr<TitaniumPort> port_;
};

}  // namespace lumigrab
