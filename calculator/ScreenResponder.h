// The calculator's side of a screen request: it gathers the bytes the PC
// sends into packets and says what the calculator sends back, the
// acknowledgement and its screen at one bit a pixel in a data packet, again
// after a checksum error, until the PC acknowledges. It answers as one model
// with a link port (protocol/Calculators.h): with that model's id and screen
// size, to packets addressed to an id the model takes; anything else it
// receives whole and drops. The TI-73, TI-83 Plus and TI-84 Plus also answer
// the ready check sent to any address, and the last two their version. The
// TI-84 Plus C Silver Edition sends its colour screen run-length coded
// (exchange/linkport/ColourScreenCode.h) in packets of kColourPart bytes, each
// acknowledged, then an end-of-transmission packet, acknowledged too.
#pragma once

#include <cstdint>
#include <vector>

#include "image/Picture.h"
#include "protocol/Calculators.h"

namespace lumigrab {

class ScreenResponder {
 public:
  // Which packets the calculator takes up: only those addressed to its own
  // model, or those addressed to any (a calculator that does not look at
  // the address).
  enum class Addressing { kOwnOnly, kAny };

  // kAuto, or a model without a link port, answers as a TI-92.
  explicit ScreenResponder(CalculatorModel model = CalculatorModel::kTi92,
                           Addressing addressing = Addressing::kOwnOnly);

  CalculatorModel Model() const { return model_; }

  // The coded colour screen goes in parts of this many bytes (the first
  // never as long as a one-bit screen, which would be taken for one).
  static constexpr size_t kColourPart = 1024;

  // The picture the calculator would send, reduced to one layer: each pixel
  // black or white, whichever is nearer; for a colour screen each pixel's
  // colour at 5-6-5 bits (a picture smaller than the screen on white).
  void SetScreen(const Picture& picture);
  // The screen's bytes as its data packet carries them: rows from the top,
  // the leftmost pixel in a byte's top bit, a set bit dark; for a colour
  // screen the 16-bit pixels, little-endian, before they are coded.
  const std::vector<uint8_t>& ScreenBytes() const { return screen_; }
  // The next data packet goes out with a wrong checksum; its resend is right.
  void FailChecksumOnce() { failChecksumOnce_ = true; }

  // The PC has stopped in the middle of an exchange: forget its packet so far
  // and the screen it did not answer, so the next packet is read afresh.
  void GiveUp() {
    packet_.clear();
    awaitingReply_ = false;
  }

  // Takes one byte from the PC. Returns what the calculator sends in answer
  // once a packet is complete; empty for nothing.
  std::vector<uint8_t> Take(uint8_t byte);

  // A packet of the PC's half taken, or a screen sent and not yet answered.
  bool InExchange() const { return !packet_.empty() || awaitingReply_; }
  int ScreensSent() const { return screensSent_; }  // resends included
  int ScreensAcknowledged() const { return screensAcknowledged_; }

 private:
  std::vector<uint8_t> Answer(uint8_t command);
  std::vector<uint8_t> DataPacket();
  // Codes the colour screen and cuts the code into its parts.
  void CutColourScreen();
  // The colour screen's part now due, its end-of-transmission packet once
  // all went out.
  std::vector<uint8_t> ColourPacket();
  std::vector<uint8_t> Packet(uint8_t command, const std::vector<uint8_t>& data) const;

  CalculatorModel model_;
  uint8_t pcId_;      // what the PC addresses it with
  uint8_t answerId_;  // what its own packets carry
  Addressing addressing_;
  std::vector<uint8_t> screen_;
  std::vector<uint8_t> packet_;  // the PC's packet so far
  bool awaitingReply_ = false;   // a data packet went out and wants an answer
  bool versionAsked_ = false;    // a version request was acknowledged; "continue" brings it
  bool failChecksumOnce_ = false;
  std::vector<std::vector<uint8_t>> parts_;  // the coded colour screen being sent
  size_t part_ = 0;                          // the part now due
  bool colour_ = false;
  int screensSent_ = 0;
  int screensAcknowledged_ = 0;
};

}  // namespace lumigrab
