#include "device/DemoCalculator.h"

#include <utility>

#include "device/LayerEncoding.h"

DemoCalculator::DemoCalculator(std::vector<DemoPicture> pictures)
    : DemoCalculator(std::move(pictures), Options{}) {}

DemoCalculator::DemoCalculator(std::vector<DemoPicture> pictures, Options options)
    : pictures_(std::move(pictures)),
      options_(options),
      port_(Ti92Link::Options{.responseDelay = options.responseDelay}),
      nextSend_(Clock::now() + options.firstDelay) {}

void DemoCalculator::BeforeAccess() {
  const auto now = Clock::now();
  if (options_.accessTime.count() > 0) {
    // A port access on real hardware takes about this long; keeping it so
    // keeps the poll-count time-out at its real-world length.
    const auto until = now + options_.accessTime;
    while (Clock::now() < until) {
    }
  }
  Ti92Link& device = port_.Device();
  if (wasBusy_ && !device.Busy()) nextSend_ = now + options_.interval;
  wasBusy_ = device.Busy();
  if (!wasBusy_ && !pictures_.empty() && now >= nextSend_) {
    const DemoPicture& next = pictures_[sent_ % pictures_.size()];
    device.Send(EncodeTransfer(next.picture, next.layerCount));
    wasBusy_ = true;
    ++sent_;
  }
}

uint16_t DemoCalculator::Read(uint16_t address) {
  BeforeAccess();
  return port_.Read(address);
}

void DemoCalculator::Write(uint16_t address, uint16_t value) {
  BeforeAccess();
  port_.Write(address, value);
}
