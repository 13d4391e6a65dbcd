#include "device/DemoCalculator.h"

#include <utility>

#include "device/LayerEncoding.h"

DemoCalculator::DemoCalculator(std::vector<DemoPicture> pictures)
    : DemoCalculator(std::move(pictures), Options{}) {}

DemoCalculator::DemoCalculator(std::vector<DemoPicture> pictures, Options options)
    : pictures_(std::move(pictures)),
      options_(std::move(options)),
      port_(Ti92Link::Options{.responseDelay = options_.responseDelay}),
      nextSend_(options_.now() + options_.firstDelay) {}

DemoCalculator::Clock::time_point DemoCalculator::BeforeAccess() {
  if (options_.accessTime.count() > 0) {
    // A port access on real hardware takes about this long; keeping it so
    // keeps the poll-count time-out at its real-world length.
    const auto until = Clock::now() + options_.accessTime;
    while (Clock::now() < until) {
    }
  }
  const auto now = options_.now();
  Ti92Link& device = port_.Device();
  if (device.Busy() && options_.transitionTimeout.count() > 0 &&
      now - lastTransition_ > options_.transitionTimeout) {
    // The PC has stopped answering: let go of the lines and send this
    // picture again once the interval is over.
    device.Abort();
    --sent_;
    ++timeOuts_;
  }
  if (wasBusy_ && !device.Busy()) nextSend_ = now + options_.interval;
  wasBusy_ = device.Busy();
  if (!wasBusy_ && !pictures_.empty() && now >= nextSend_) {
    const DemoPicture& next = pictures_[sent_ % pictures_.size()];
    device.Send(EncodeTransfer(next.picture, next.layerCount));
    wasBusy_ = true;
    ++sent_;
    lastTransition_ = now;
  }
  return now;
}

void DemoCalculator::AfterAccess(Clock::time_point now) {
  // Every step of the handshake changes the lines the calculator holds:
  // taking one for a bit, or letting it go on the PC's answer.
  const uint8_t held = port_.Device().Held();
  if (held != held_) lastTransition_ = now;
  held_ = held;
}

uint16_t DemoCalculator::Read(uint16_t address) {
  const auto now = BeforeAccess();
  const uint16_t value = port_.Read(address);
  AfterAccess(now);
  return value;
}

void DemoCalculator::Write(uint16_t address, uint16_t value) {
  const auto now = BeforeAccess();
  port_.Write(address, value);
  AfterAccess(now);
}
