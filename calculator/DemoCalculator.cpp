#include "calculator/DemoCalculator.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <utility>

#include "calculator/SampleScreens.h"
#include "image/LayerEncoding.h"

namespace lumigrab {

namespace {

// How often the held-up time is looked at: rarely enough to cost nothing
// beside the accesses, often enough that a long gap between two looks is the
// process held up or resting.
constexpr auto kHeldUpLook = std::chrono::milliseconds(10);
// Held-up time between two looks up to this much still counts as the PC's
// silence. A PC resting after an error is woken late on a busy machine, and
// that delay counts as held up; forgiving it would leave the rest a hair
// short of the calculator's patience. A stall that matters is far longer.
constexpr auto kHeldUpCounted = std::chrono::milliseconds(100);
// How far the accesses may run ahead of their pace before the PC sleeps.
constexpr auto kPaceAhead = std::chrono::milliseconds(1);
// The least an idle wait sleeps.
constexpr std::chrono::milliseconds kShortestIdleWait{1};

}  // namespace

std::chrono::nanoseconds ThreadHeldUpTime() {
  // The second figure is the time spent waiting on a run queue, in ns.
  const int fd = open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char text[128] = {};
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  unsigned long long running = 0, waiting = 0;
  if (got <= 0 || std::sscanf(text, "%llu %llu", &running, &waiting) != 2) return {};
  return std::chrono::nanoseconds(waiting);
}

DemoCalculator::DemoCalculator(std::vector<DemoPicture> pictures)
    : DemoCalculator(std::move(pictures), Options{}) {}

DemoCalculator::DemoCalculator(std::vector<DemoPicture> pictures, Options options)
    : pictures_(std::move(pictures)),
      options_(std::move(options)),
      model_(options_.model, ScreenResponder::Addressing::kOwnOnly,
            SimulatedCalculator::Options{.responseDelay = options_.responseDelay}),
      nextSend_(options_.now() + options_.firstDelay) {
  PlayAs(options_.model);
}

void DemoCalculator::PlayAs(CalculatorModel model) {
  played_ = model == CalculatorModel::kAuto ? CalculatorModel::kTi92 : model;
  model_.Responder() = ScreenResponder(played_, ScreenResponder::Addressing::kOwnOnly);
  const CalculatorRow& row = CalculatorRowOf(played_);
  // The pictures fill a TI-92's whole screen; any other model's is drawn
  // at its own size and in its own kind.
  const bool takesPictures = row.format == PixelFormat::kMono1 && row.visibleWidth == kPictureWidth &&
                             row.visibleHeight == kPictureHeight;
  ownScreen_.reset();
  if (!takesPictures) ownScreen_ = ModelSamplePicture(row);
  PutNextOnScreen();
}

void DemoCalculator::PutNextOnScreen() {
  if (ownScreen_) {
    model_.Responder().SetScreen(*ownScreen_);
  } else if (!pictures_.empty()) {
    model_.Responder().SetScreen(pictures_[sent_ % pictures_.size()].picture);
  }
}

DemoCalculator::Clock::time_point DemoCalculator::CalmNow() {
  const auto now = options_.now();
  if (!heldUpLooked_ || now - heldUpLookedAt_ >= kHeldUpLook) {
    const auto heldUp = options_.heldUp();
    if (heldUpLooked_) {
      const Clock::duration beyond = heldUp - heldUpThen_ - kHeldUpCounted;
      heldUpDiscount_ += std::clamp<Clock::duration>(beyond, {}, now - heldUpLookedAt_);
    }
    heldUpLooked_ = true;
    heldUpLookedAt_ = now;
    heldUpThen_ = heldUp;
  }
  return now - heldUpDiscount_;
}

bool DemoCalculator::Exchanging(Clock::time_point now) const {
  // A request, the answer and the acknowledgement follow one another closely;
  // a PC silent for longer than the calculator would wait has given the
  // exchange up (and a picture may go again), whatever state it was left in.
  const auto patience = options_.transitionTimeout.count() > 0 ? options_.transitionTimeout
                                                               : kCalculatorPatience;
  return exchangeSeen_ && now - lastExchange_ <= patience;
}

void DemoCalculator::PaceAccess() {
  // A port access on real hardware takes about this long; keeping to that
  // pace keeps the poll-count time-out at its real-world length and a
  // picture's transfer a visible moment. Not access by access, which would
  // keep a processor busy throughout, but a millisecond's worth of accesses
  // at a time, sleeping whenever they ran that far ahead of the pace. A
  // sleep that overran is made up by the accesses after it.
  const auto now = Clock::now();
  paceDue_ = std::max(paceDue_, now - kPaceAhead) + options_.accessTime;
  if (paceDue_ - now >= kPaceAhead) std::this_thread::sleep_for(paceDue_ - now);
}

bool DemoCalculator::WaitForLineChange(std::chrono::milliseconds limit) {
  // Between the PC's accesses nothing moves here but the clock: idle lines
  // stay idle at least until the next picture is due, and the PC, with
  // nothing to do meanwhile, may as well sleep. A moment at least, so that a
  // caller that waits in a loop does not spin while an exchange holds the
  // next picture back.
  auto wait = kShortestIdleWait;
  if (!model_.Calculator().Busy())
    wait = std::max(wait, std::chrono::ceil<std::chrono::milliseconds>(nextSend_ - CalmNow()));
  std::this_thread::sleep_for(std::min(wait, limit));
  return true;
}

DemoCalculator::Clock::time_point DemoCalculator::BeforeAccess(bool pcWrites) {
  if (options_.accessTime.count() > 0) PaceAccess();
  const auto now = CalmNow();
  SimulatedCalculator& calculator = model_.Calculator();
  if (calculator.Busy() && options_.transitionTimeout.count() > 0 &&
      now - lastTransition_ > options_.transitionTimeout) {
    // The PC has stopped answering: let go of the lines and send this
    // picture again once the interval is over. A PC that answered the last
    // bit has the picture whole, though, and rests after it (its "Done"
    // showing) without a step the calculator could see it let go by: that
    // picture went, and the next one is due.
    const bool whole = calculator.LastBitAnswered();
    calculator.Abort();
    if (sendingPicture_ && !whole) {
      --sent_;
      PutNextOnScreen();
    }
    if (!whole) ++timeOuts_;
  }
  if (wasBusy_ && !calculator.Busy()) {
    nextSend_ = now + options_.interval;
    sendingPicture_ = false;
  }
  wasBusy_ = calculator.Busy();
  // Outside a picture of ours the PC writes only to talk to the calculator:
  // the first thing it does to send is let its lines go (a write of 3),
  // before the calculator sees any bit of it.
  if (pcWrites && !sendingPicture_) {
    exchangeSeen_ = true;
    lastExchange_ = now;
  }
  // The model says when an exchange is under way (InExchange), and every step
  // of one counts as the PC's activity above; Exchanging also holds on the
  // moment before the first bit, and lets go of one the PC abandoned.
  if (!wasBusy_ && !pictures_.empty() && now >= nextSend_ && !Exchanging(now)) {
    const DemoPicture& next = pictures_[sent_ % pictures_.size()];
    calculator.Send(EncodeTransfer(next.picture, next.layerCount));
    wasBusy_ = true;
    sendingPicture_ = true;
    ++sent_;
    PutNextOnScreen();
    lastTransition_ = now;
  }
  return now;
}

void DemoCalculator::AfterAccess(Clock::time_point now) {
  // Every step of the handshake changes the lines the calculator holds:
  // taking one for a bit, or letting it go on the PC's answer.
  const uint8_t held = model_.Calculator().Held();
  if (held != held_) {
    lastTransition_ = now;
    if (model_.InExchange()) lastExchange_ = now;  // answering the PC, or our answer to it
  }
  held_ = held;
}

uint16_t DemoCalculator::Read(uint16_t address) {
  const auto now = BeforeAccess(false);
  const uint16_t value = model_.Read(address);
  AfterAccess(now);
  return value;
}

void DemoCalculator::Write(uint16_t address, uint16_t value) {
  const auto now = BeforeAccess(true);
  model_.Write(address, value);
  AfterAccess(now);
}

}  // namespace lumigrab
