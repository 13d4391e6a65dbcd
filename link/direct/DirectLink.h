// A calculator on its own USB port as the link (--cable directlink): it
// fetches the screen through the calculator library's screen call. It carries no transfers: the
// calculator starts none on that port and no byte of ours goes over it, so a
// caller waiting for activity sleeps instead of polling.
#pragma once

#include <memory>

#include "link/Link.h"
#include "link/direct/UsbCalculatorPort.h"

namespace lumigrab {

class DirectLink : public Link {
 public:
  explicit DirectLink(std::unique_ptr<UsbCalculatorPort> port = std::make_unique<UsbCalculatorPort>());

  // Nothing ever arrives: sleeps the whole limit (as cutOff allows).
  bool WaitWhileIdle(std::chrono::milliseconds limit, const CutOff& cutOff = {}) override;
  // The port has no lines to look at, so whether they are idle is not known
  // (Link's nothing), as on a byte cable.

  // "TI-84 Plus CE (USB)" once it is known which calculator it is, until
  // then "Calculator (USB)".
  std::string Name() const override;
  // "the TI-84 Plus CE on USB" once it is known which calculator it is.
  std::string Describe() const override;

 protected:
  // Opens the calculator's port the first time (and again after it failed or
  // went away).
  std::string Connect() override { return port_->Open(); }
  // No transfer arrives on this port. A look for a transfer's start takes
  // as long as a byte cable's short look, so that a caller that looks for
  // one where the lines are not known does not spin.
  int Receive(const ByteWait& wait, const CutOff& cutOff) override;
  std::string Send(const std::vector<uint8_t>&, const CutOff&) override;
  // auto asks whichever calculator is there; a model named must be the one
  // there, and one without a USB port of its own is refused with a reason.
  std::string AskForScreen(CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                           CalculatorModel& answered, const CutOff& cutOff) override;

 private:
  std::unique_ptr<UsbCalculatorPort> port_;
};

}  // namespace lumigrab
