// Links for the tests of what runs over a link: a calculator double that
// takes and hands out one byte at a time stands behind a link whose entry is
// always reachable, and the screen request's older form, a TI-92's screen
// into a reception cycle's buffer.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "image/LayerRendering.h"
#include "link/Link.h"
#include "tests/support/FetchScreen.h"
#include "transfer/ScreenRequest.h"

namespace lumigrab {

class ByteByByteLink : public Link {
 public:
  ByteByByteLink() { Open(); }

 protected:
  // One byte to the calculator; false when it did not take it.
  virtual bool SendOne(uint8_t byte) = 0;
  // One byte from it within wait; -1 when none came.
  virtual int ReceiveOne(std::chrono::milliseconds wait) = 0;

  std::string Connect() override { return {}; }
  int Receive(const ByteWait& wait, const CutOff&) override { return ReceiveOne(wait.within); }
  std::string Send(const std::vector<uint8_t>& bytes, const CutOff&) override {
    for (const uint8_t byte : bytes)
      if (!SendOne(byte)) return "the calculator did not take a byte";
    return {};
  }
};

// Runs the exchange with a TI-92 on link and leaves the screen, one layer of
// 3840 bytes, in the first layer of `layers`. Empty on success, otherwise why not.
inline std::string ReceiveScreen(Link& link, LayerBuffer& layers,
                                 std::chrono::milliseconds answerWait = kAnswerWait) {
  Screen screen;
  CalculatorModel answered = CalculatorModel::kTi92;
  const std::string error = FetchScreen(link, CalculatorModel::kTi92, answerWait, screen, answered);
  if (error.empty()) std::copy(screen.bytes.begin(), screen.bytes.end(), layers.begin());
  return error;
}

}  // namespace lumigrab
