#include "calculator/DemoLink.h"

#include <utility>


namespace lumigrab {

std::unique_ptr<DemoLink> DemoLink::Make(std::vector<DemoPicture> pictures, DemoCalculator::Options options,
                                         std::shared_ptr<const DemoModelChoice> played) {
  auto calculator = std::make_unique<DemoCalculator>(std::move(pictures), std::move(options));
  DemoCalculator& registers = *calculator;
  return std::unique_ptr<DemoLink>(new DemoLink(registers, std::move(calculator), std::move(played)));
}

namespace {

// How long the PC waits for each step of the demo calculator in an exchange.
// The calculator moves only when the PC looks at the lines, in this same
// thread, so it is always in time unless the process was held up between two
// looks; a real cable's patience would then give up on a calculator that
// did nothing wrong (on a busy machine, under the sanitizers).
constexpr std::chrono::milliseconds kDemoPcPatience = std::chrono::minutes(1);

}  // namespace

DemoLink::DemoLink(DemoCalculator& calculator, std::unique_ptr<DemoCalculator>&& owned,
                   std::shared_ptr<const DemoModelChoice> played)
    : HandshakeLink(std::move(owned), kDemoPcPatience), calculator_(calculator), played_(std::move(played)) {}

std::string DemoLink::Send(const std::vector<uint8_t>& bytes, const CutOff& cutOff) {
  if (played_ && played_->Get() != calculator_.Played()) calculator_.PlayAs(played_->Get());
  return HandshakeLink::Send(bytes, cutOff);
}

}  // namespace lumigrab
