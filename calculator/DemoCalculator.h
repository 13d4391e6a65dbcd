// A virtual calculator behind the port registers for demos: every few seconds
// it sends the next of its pictures, paced like a real cable (each register
// access takes about a microsecond, and the calculator takes a few accesses
// to react), so a transfer takes a visible moment. Like a real calculator it
// gives up on a picture when the PC leaves a step of the handshake unanswered
// for too long, and then sends that picture again. It answers the PC's screen
// requests with the picture it would send next, reduced to one layer, and
// starts no picture of its own while such an exchange is under way.
//
// The PC and this calculator share one thread: time the process spends held
// up by the system (descheduled on a busy machine) is no silence of the
// PC's, so the calculator's patience does not count it; a PC that rests of
// its own accord (the pause after an error) finds the calculator given up.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "calculator/ModelRegisters.h"
#include "image/Picture.h"
#include "protocol/Patience.h"

namespace lumigrab {

// How long the calling thread has so far been ready to run but held up,
// waiting for a processor; zero where the system does not say.
std::chrono::nanoseconds ThreadHeldUpTime();

struct DemoPicture {
  Picture picture;
  int layerCount = 1;
};

class DemoCalculator : public Registers {
 public:
  using Clock = std::chrono::steady_clock;

  struct Options {
    std::chrono::nanoseconds accessTime = std::chrono::microseconds(1);
    std::chrono::milliseconds firstDelay = std::chrono::milliseconds(1000);
    std::chrono::milliseconds interval = std::chrono::milliseconds(3000);
    // Steps the calculator takes to react: with one-microsecond accesses a three-layer
    // picture takes about two seconds, as over a real cable.
    int responseDelay = 8;
    // How long the calculator waits for each answer or release, as the one at
    // the end of a virtual cable does; 0: forever. A PC that timed out in the
    // middle of a picture pauses longer than this before it listens again, so
    // by then the calculator has given up and both ends start afresh.
    std::chrono::milliseconds transitionTimeout = kCalculatorPatience;
    // Where the time comes from, and how long the thread has been held up;
    // tests put a clock and a meter of their own here.
    std::function<Clock::time_point()> now = [] { return Clock::now(); };
    std::function<std::chrono::nanoseconds()> heldUp = ThreadHeldUpTime;
    // The calculator it answers screen requests as (kAuto: a TI-92).
    CalculatorModel model = CalculatorModel::kTi92;
  };

  explicit DemoCalculator(std::vector<DemoPicture> pictures);
  DemoCalculator(std::vector<DemoPicture> pictures, Options options);

  std::string Claim(uint16_t) override { return {}; }
  uint16_t Read(uint16_t address) override;
  void Write(uint16_t address, uint16_t value) override;
  // The PC may sleep on idle lines: they change only when a picture starts.
  bool CanWaitForLineChange() const override { return true; }
  bool WaitForLineChange(std::chrono::milliseconds limit) override;

  // Pictures given up because the PC stopped answering.
  int TimeOuts() const { return timeOuts_; }
  // The calculator's end of screen requests, for a look at what it answered.
  const ScreenResponder& Responder() { return model_.Responder(); }

  // From now on answers screen requests as model (kAuto: a TI-92), with a
  // screen of that model's own: the TI-92, TI-92 Plus and Voyage 200 the
  // picture it would send next, every other model one drawn for it
  // (calculator/SampleScreens.h). Its transfers go on as before. Between
  // exchanges only.
  void PlayAs(CalculatorModel model);
  CalculatorModel Played() const { return played_; }

 private:
  // Returns the time of the access about to happen; pcWrites: the PC is
  // writing its data register in it.
  Clock::time_point BeforeAccess(bool pcWrites);
  void PaceAccess();
  void AfterAccess(Clock::time_point now);
  // The PC has started an exchange of its own and has not let it fall silent
  // for longer than the calculator waits for a step.
  bool Exchanging(Clock::time_point now) const;
  void PutNextOnScreen();
  // The calculator's own time: the clock, less the time the process was held
  // up beyond a moment (as it is on any machine).
  Clock::time_point CalmNow();

  std::vector<DemoPicture> pictures_;
  Options options_;
  ModelRegisters model_;
  CalculatorModel played_ = CalculatorModel::kTi92;
  std::optional<Picture> ownScreen_;  // the played model's screen, where it has one of its own
  Clock::time_point nextSend_;
  Clock::time_point paceDue_;  // when the latest access would end at a real port's pace
  bool wasBusy_ = false;
  size_t sent_ = 0;
  uint8_t held_ = 0;                // the lines held after the last access
  Clock::time_point lastTransition_;  // when they last changed
  bool sendingPicture_ = false;       // the transfer under way is one of ours
  bool exchangeSeen_ = false;
  Clock::time_point lastExchange_;    // the PC's last step in an exchange of its own
  int timeOuts_ = 0;
  bool heldUpLooked_ = false;
  Clock::time_point heldUpLookedAt_;     // on the clock
  std::chrono::nanoseconds heldUpThen_{0};
  Clock::duration heldUpDiscount_{0};    // taken off the clock so far
};

}  // namespace lumigrab
