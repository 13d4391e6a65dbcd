// The demo's link: the demo calculator (calculator/DemoCalculator.h) behind
// the parallel port's handshake, sending its grey transfers in turn and
// answering the link port's screen requests as the model it plays (the
// demo's exchange, calculator/DemoExchange.h, answers for a model without
// a link port).
#pragma once

#include <memory>
#include <string>

#include "calculator/DemoCalculator.h"
#include "calculator/DemoModelChoice.h"
#include "link/HandshakeLink.h"

namespace lumigrab {

class DemoLink : public HandshakeLink {
 public:
  // The calculator is made with options; played, where given, says the
  // model to play from each request on (the window's Demo menu sets it),
  // and otherwise it plays options.model throughout.
  static std::unique_ptr<DemoLink> Make(std::vector<DemoPicture> pictures, DemoCalculator::Options options,
                                        std::shared_ptr<const DemoModelChoice> played = nullptr);

 protected:
  // Takes up the model chosen last before a request goes out, on the
  // thread that runs the exchanges.
  std::string Send(const std::vector<uint8_t>& bytes, const CutOff& cutOff) override;

 private:
  DemoLink(DemoCalculator& calculator, std::unique_ptr<DemoCalculator>&& owned,
           std::shared_ptr<const DemoModelChoice> played);

  DemoCalculator& calculator_;  // the link's registers
  std::shared_ptr<const DemoModelChoice> played_;
};

}  // namespace lumigrab
