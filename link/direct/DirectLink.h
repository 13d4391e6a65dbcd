// A calculator on its own USB port as the link (--cable directlink): it
// moves the packets of the calculator's USB protocol, which the exchanges
// above speak (exchange/usb, exchange/nspire) through the port it hands
// them. The calculator starts no transfer on that port, so a caller waiting
// for activity sleeps instead of polling.
#pragma once

#include <memory>

#include "link/Link.h"
#include "link/direct/UsbCalculatorPort.h"

namespace lumigrab {

class DirectLink : public Link {
 public:
  explicit DirectLink(std::unique_ptr<UsbCalculatorPort> port = std::make_unique<UsbCalculatorPort>());

  // Nothing ever arrives unasked: sleeps the whole limit (as cutOff allows).
  bool WaitWhileIdle(std::chrono::milliseconds limit, const CutOff& cutOff = {}) override;
  // The port has no lines to look at, so whether they are idle is not known
  // (Link's nothing), as on a byte cable.

  // "TI-84 Plus CE (USB)" once it is known which calculator it is, until
  // then "Calculator (USB)".
  std::string Name() const override;
  // "the TI-84 Plus CE on USB" once it is known which calculator it is.
  std::string Describe() const override;
  UsbCalculatorPort* CalculatorPort() override { return port_.get(); }

 protected:
  // Opens the calculator's port the first time (and again after it failed or
  // went away).
  std::string Connect() override { return port_->Open(); }
  // A read from the port, of one byte or a block, each within the wait (a
  // transfer's start: a byte cable's short look) and as cutOff allows.
  int Receive(const ByteWait& wait, const CutOff& cutOff) override;
  size_t ReceiveBlock(std::span<uint8_t> bytes, const ByteWait& wait, const CutOff& cutOff) override;
  // The bytes as one USB transfer.
  std::string Send(const std::vector<uint8_t>& bytes, const CutOff& cutOff) override;

 private:
  std::unique_ptr<UsbCalculatorPort> port_;
};

}  // namespace lumigrab
