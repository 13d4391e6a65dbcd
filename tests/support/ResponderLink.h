// A calculator for the screen request tests that answers at once: the PC's
// bytes go to a ScreenResponder and its answers wait to be received. Every
// wait the PC asks for is kept, to see how long it was willing to wait. Its
// screen requests run within one session of its own, as a live view's do.
#pragma once

#include <chrono>
#include <deque>
#include <vector>

#include "calculator/ScreenResponder.h"
#include "exchange/choice/ScreenSession.h"
#include "tests/support/ByteLinks.h"
#include "tests/support/Packets.h"

namespace lumigrab {

class ResponderLink : public ByteByByteLink {
 public:
  explicit ResponderLink(ScreenResponder responder) : responder(std::move(responder)) {}

  std::string FetchScreen(CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                          CalculatorModel& answered, const CutOff& cutOff = {}) {
    return session.FetchScreen(*this, asked, wait, screen, answered, cutOff);
  }
  void PreferModel(CalculatorModel model, bool exactly = false) { session.PreferModel(model, exactly); }
  CalculatorModel PreferredModel() const { return session.PreferredModel(); }
  bool AnsweredExactly() const { return session.AnsweredExactly(); }

  ScreenResponder responder;
  ScreenSession session;
  std::deque<uint8_t> incoming;
  Bytes sent;
  std::vector<std::chrono::milliseconds> waits;
  // The waits that ran out: how long the PC sat in silence.
  std::chrono::milliseconds silence{0};

 protected:
  bool SendOne(uint8_t byte) override {
    sent.push_back(byte);
    const Bytes answer = responder.Take(byte);
    incoming.insert(incoming.end(), answer.begin(), answer.end());
    return true;
  }
  int ReceiveOne(std::chrono::milliseconds wait) override {
    waits.push_back(wait);
    if (incoming.empty()) {
      silence += wait;
      return -1;
    }
    const int byte = incoming.front();
    incoming.pop_front();
    return byte;
  }
};

}  // namespace lumigrab
