// The demo's link: the demo calculator (calculator/DemoCalculator.h) behind
// the parallel port's handshake, sending its grey transfers in turn and
// answering screen requests as the model it plays. A model with a link port
// answers over the link port's packets, as on a real cable; one that gives
// its screen only through its own USB port (a TI-84 Plus CE, a TI-Nspire)
// answers as that port does, with the whole screen at its own size and in
// its own kind, since no packet of the link port can carry it.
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
  std::string AskForScreen(CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                           CalculatorModel& answered, const CutOff& cutOff) override;

 private:
  DemoLink(DemoCalculator& calculator, std::unique_ptr<DemoCalculator>&& owned,
           std::shared_ptr<const DemoModelChoice> played);

  // The screen of a model reached only by its own USB port, as that port
  // gives it; why not when asked names another model.
  std::string AnswerAsOwnPort(CalculatorModel asked, Screen& screen, CalculatorModel& answered) const;

  DemoCalculator& calculator_;  // the link's registers
  std::shared_ptr<const DemoModelChoice> played_;
};

}  // namespace lumigrab
