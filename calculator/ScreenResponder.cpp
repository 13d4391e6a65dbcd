#include "calculator/ScreenResponder.h"

#include <cstddef>
#include <utility>

#include "image/LayerEncoding.h"
#include "image/LayerRendering.h"
#include "protocol/Packets.h"

namespace lumigrab {

namespace {

CalculatorModel Answering(CalculatorModel model) {
  return model == CalculatorModel::kAuto ? CalculatorModel::kTi92 : model;
}

}  // namespace

ScreenResponder::ScreenResponder(CalculatorModel model, Addressing addressing)
    : model_(Answering(model)),
      pcId_(CalculatorRowOf(model_).pcId),
      answerId_(CalculatorRowOf(model_).answerId),
      addressing_(addressing),
      screen_(kLayerBytes, 0) {}

void ScreenResponder::SetScreen(const Picture& picture) { screen_ = EncodeLayers(picture, 1); }

std::vector<uint8_t> ScreenResponder::Take(uint8_t byte) {
  packet_.push_back(byte);
  if (packet_.size() < 4) return {};
  // A packet with data carries it and a checksum after the header; the PC
  // sends none such here, but reading them keeps the packets in step.
  const size_t length = packet_[2] | packet_[3] << 8;
  if (packet_.size() < 4 + (length > 0 ? length + 2 : 0)) return {};
  const std::vector<uint8_t> packet = std::exchange(packet_, {});
  const bool addressed = addressing_ == Addressing::kAny || packet[0] == pcId_;
  if (!addressed || length > 0) {
    awaitingReply_ = false;
    return {};
  }
  return Answer(packet[1]);
}

std::vector<uint8_t> ScreenResponder::Answer(uint8_t command) {
  const bool replyDue = std::exchange(awaitingReply_, false);
  if (command == kScreenCommand) {
    std::vector<uint8_t> answer = {answerId_, kAcknowledge, 0, 0};
    const std::vector<uint8_t> data = DataPacket();
    answer.insert(answer.end(), data.begin(), data.end());
    return answer;
  }
  if (replyDue && command == kChecksumError) return DataPacket();
  if (replyDue && command == kAcknowledge) ++screensAcknowledged_;
  return {};
}

std::vector<uint8_t> ScreenResponder::DataPacket() {
  std::vector<uint8_t> packet(4 + screen_.size() + 2);
  packet[0] = answerId_;
  packet[1] = kData;
  packet[2] = screen_.size() & 0xFF;
  packet[3] = screen_.size() >> 8;
  unsigned sum = 0;
  for (size_t i = 0; i < screen_.size(); ++i) {
    packet[4 + i] = screen_[i];
    sum += screen_[i];
  }
  if (std::exchange(failChecksumOnce_, false)) ++sum;
  packet[4 + screen_.size()] = sum & 0xFF;
  packet[5 + screen_.size()] = (sum >> 8) & 0xFF;
  awaitingReply_ = true;
  ++screensSent_;
  return packet;
}

}  // namespace lumigrab
