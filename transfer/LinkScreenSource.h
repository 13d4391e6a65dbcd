// The screen request's packet exchange over a byte link, for every
// calculator of the family, and the screen source for whatever stands behind
// the current port pair.
#pragma once

#include <chrono>
#include <memory>

#include "link/ByteLink.h"
#include "link/ScreenSource.h"

// How long auto waits for an answer to an address before it asks the next:
// a calculator acknowledges a request at once, so one that stays silent this
// long ignores packets sent to that address.
inline constexpr std::chrono::milliseconds kProbeWait{1000};

class LinkScreenSource : public ScreenSource {
 public:
  explicit LinkScreenSource(ByteLink& link) : link_(link) {}
  explicit LinkScreenSource(std::unique_ptr<ByteLink> link)
      : owned_(std::move(link)), link_(*owned_) {}

  // An explicit model is addressed by its own id and only its answer is
  // taken. kAuto asks the TI-89 / TI-92 Plus / Voyage 200 address first (what
  // an owner most likely has), within kProbeWait, then the TI-92's, and names
  // the model from the id the answer carries; it works whether a calculator
  // ignores a packet sent to another model or answers it. After a failure
  // whatever the calculator still sends is read and dropped until it falls
  // silent, so nothing of it is later taken for the start of a transfer.
  std::string FetchScreen(CalculatorModel asked, std::chrono::milliseconds wait,
                          Screen& screen, CalculatorModel& answered) override;

 private:
  std::unique_ptr<ByteLink> owned_;
  ByteLink& link_;
};

// What answers a screen request on the current pair now: the backend's own
// screen source when it has one, otherwise the exchange over
// CurrentByteLink(). When the link itself went away meanwhile (LostLinkText),
// that is the reason a request gives. Choose it again after the pair or its
// backend changes.
std::unique_ptr<ScreenSource> CurrentScreenSource();
