#include "calculator/ScreenResponder.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "image/LayerEncoding.h"
#include "image/LayerRendering.h"
#include "exchange/linkport/ColourScreenCode.h"
#include "exchange/linkport/ColourScreenPackets.h"
#include "protocol/Packets.h"

namespace lumigrab {

namespace {

// The length of the one-bit screen the colour screen's ids also stand for.
constexpr size_t kMonoLength = 96 * 64 / 8;

CalculatorModel Answering(CalculatorModel model) {
  return OnLinkPort(CalculatorRowOf(model)) ? model : CalculatorModel::kTi92;
}

// What a model that answers the version request says of itself: the
// operating system and boot code versions, the battery, then the hardware
// byte its row gives (one that names no model where its own is not known,
// which leaves its screen to tell it), language and sub-language.
std::vector<uint8_t> VersionOf(CalculatorModel model) {
  return {2, 55, 1, 2, 1, HardwareByteOf(CalculatorRowOf(model)), 9, 0, 0, 0, 0};
}

}  // namespace

ScreenResponder::ScreenResponder(CalculatorModel model, Addressing addressing)
    : model_(Answering(model)),
      pcId_(CalculatorRowOf(model_).pcId),
      answerId_(CalculatorRowOf(model_).answerId),
      addressing_(addressing),
      screen_(Screen::RowBytes(CalculatorRowOf(model_).width, CalculatorRowOf(model_).format) *
                  static_cast<size_t>(CalculatorRowOf(model_).height),
              0),
      colour_(CalculatorRowOf(model_).format == PixelFormat::kRgb565) {}

void ScreenResponder::SetScreen(const Picture& picture) {
  const CalculatorRow& row = CalculatorRowOf(model_);
  if (colour_) {
    screen_.clear();
    for (int y = 0; y < row.height; ++y)
      for (int x = 0; x < row.width; ++x) {
        const uint32_t rgb = x < picture.Width() && y < picture.Height() ? picture.At(x, y) : 0xFFFFFF;
        const auto pixel =
            static_cast<uint16_t>((rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F));
        screen_.push_back(static_cast<uint8_t>(pixel));
        screen_.push_back(static_cast<uint8_t>(pixel >> 8));
      }
    return;
  }
  const std::vector<uint8_t> layer = EncodeLayers(picture, 1);
  // The layer is the 240 x 128 buffer; a smaller screen is its top-left part.
  const size_t rowBytes = Screen::RowBytes(row.width, row.format);
  const size_t layerRow = kPictureWidth / 8;
  screen_.clear();
  for (int y = 0; y < row.height; ++y) {
    const auto start = layer.begin() + static_cast<long>(static_cast<size_t>(y) * layerRow);
    screen_.insert(screen_.end(), start, start + static_cast<long>(rowBytes));
  }
}

std::vector<uint8_t> ScreenResponder::Take(uint8_t byte) {
  packet_.push_back(byte);
  if (packet_.size() < 4) return {};
  // A packet with data carries it and a checksum after the header; the PC
  // sends none such here, but reading them keeps the packets in step.
  const size_t length = packet_[2] | packet_[3] << 8;
  if (packet_.size() < 4 + (length > 0 ? length + 2 : 0)) return {};
  const std::vector<uint8_t> packet = std::exchange(packet_, {});
  const CalculatorRow& row = CalculatorRowOf(model_);
  if (length == 0 && packet[1] == kReadyCheck && row.readyCheck) return Packet(kAcknowledge, {});
  const bool addressed = addressing_ == Addressing::kAny || Takes(row, packet[0]);
  if (!addressed || length > 0) {
    awaitingReply_ = false;
    versionAsked_ = false;
    return {};
  }
  return Answer(packet[1]);
}

std::vector<uint8_t> ScreenResponder::Answer(uint8_t command) {
  const bool replyDue = std::exchange(awaitingReply_, false);
  const bool versionDue = std::exchange(versionAsked_, false);
  const bool hasVersion = CalculatorRowOf(model_).answersVersion;
  if (command == kVersionRequest && hasVersion) {
    versionAsked_ = true;
    return Packet(kAcknowledge, {});
  }
  if (command == kContinue && versionDue) {
    std::vector<uint8_t> answer = Packet(kAcknowledge, {});
    const std::vector<uint8_t> version = Packet(kData, VersionOf(model_));
    answer.insert(answer.end(), version.begin(), version.end());
    return answer;
  }
  if (command == kScreenCommand) {
    std::vector<uint8_t> answer = {answerId_, kAcknowledge, 0, 0};
    if (colour_) CutColourScreen();
    const std::vector<uint8_t> data = colour_ ? ColourPacket() : DataPacket();
    answer.insert(answer.end(), data.begin(), data.end());
    return answer;
  }
  if (colour_ && replyDue) {
    if (command == kChecksumError) return ColourPacket();
    if (command != kAcknowledge) return {};
    if (part_ == parts_.size()) {
      ++screensAcknowledged_;
      return {};
    }
    ++part_;
    return ColourPacket();
  }
  if (replyDue && command == kChecksumError) return DataPacket();
  if (replyDue && command == kAcknowledge) ++screensAcknowledged_;
  return {};
}

void ScreenResponder::CutColourScreen() {
  const std::vector<uint8_t> code = EncodeColourScreen(screen_);
  // The first part never as long as a one-bit screen's packet.
  const size_t first = code.size() == kMonoLength ? kMonoLength - 1 : std::min(code.size(), kColourPart);
  parts_ = {std::vector<uint8_t>(code.begin(), code.begin() + static_cast<long>(first))};
  for (size_t at = first; at < code.size(); at += kColourPart)
    parts_.emplace_back(code.begin() + static_cast<long>(at),
                        code.begin() + static_cast<long>(std::min(code.size(), at + kColourPart)));
  part_ = 0;
  ++screensSent_;
}

std::vector<uint8_t> ScreenResponder::ColourPacket() {
  awaitingReply_ = true;
  if (part_ == parts_.size()) return Packet(kEndOfTransmission, {});
  std::vector<uint8_t> packet = Packet(kData, parts_[part_]);
  if (std::exchange(failChecksumOnce_, false)) ++packet.back();
  return packet;
}

std::vector<uint8_t> ScreenResponder::Packet(uint8_t command, const std::vector<uint8_t>& data) const {
  // Sized once and filled in place: GCC 12 at -O3 takes an insert after a
  // four-byte list for a write past its end.
  std::vector<uint8_t> packet(4 + (data.empty() ? 0 : data.size() + 2));
  packet[0] = answerId_;
  packet[1] = command;
  packet[2] = static_cast<uint8_t>(data.size() & 0xFF);
  packet[3] = static_cast<uint8_t>(data.size() >> 8);
  if (data.empty()) return packet;
  unsigned sum = 0;
  for (uint8_t byte : data) sum += byte;
  std::copy(data.begin(), data.end(), packet.begin() + 4);
  packet[4 + data.size()] = sum & 0xFF;
  packet[5 + data.size()] = (sum >> 8) & 0xFF;
  return packet;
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
