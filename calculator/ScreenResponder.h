// The calculator's side of a screen request: it gathers the bytes the PC
// sends into packets and says what the calculator sends back, the
// acknowledgement and its screen as one layer in a data packet, again after a
// checksum error, until the PC acknowledges.
#pragma once

#include <cstdint>
#include <vector>

#include "image/Picture.h"

class ScreenResponder {
 public:
  ScreenResponder();

  // The picture the calculator would send, reduced to one layer: each pixel
  // black or white, whichever is nearer.
  void SetScreen(const Picture& picture);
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

  std::vector<uint8_t> screen_;
  std::vector<uint8_t> packet_;  // the PC's packet so far
  bool awaitingReply_ = false;   // a data packet went out and wants an answer
  bool failChecksumOnce_ = false;
  int screensSent_ = 0;
  int screensAcknowledged_ = 0;
};
