#include "transfer/ScreenRequest.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "link/ByteLink.h"
#include "protocol/Packets.h"
#include "protocol/Patience.h"
#include "transfer/PictureView.h"
#include "transfer/ReceptionCycle.h"

namespace {

// Within a packet the calculator sends its bytes back to back; a gap as long
// as it would itself tolerate means it has stopped.
constexpr std::chrono::milliseconds kByteWait = kCalculatorPatience;
// Silence this long after a failure means the calculator has nothing more to send.
constexpr std::chrono::milliseconds kQuiet{100};
// The most a drain reads: the longest packet there can be.
constexpr int kMaxDrain = 4 + 0xFFFF + 2;

using Header = std::array<int, 4>;

std::string Hex(const Header& header) {
  std::string text;
  for (int byte : header) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", byte & 0xFF);
    if (!text.empty()) text += ' ';
    text += digits;
  }
  return text;
}

bool SendPacket(ByteLink& link, uint8_t command) {
  for (uint8_t byte : {kPcToTi92, command, uint8_t{0}, uint8_t{0}}) {
    if (!link.Send(byte)) return false;
  }
  return true;
}

// The four header bytes; false on silence (the first within firstWait, the
// rest within kByteWait).
bool ReceiveHeader(ByteLink& link, std::chrono::milliseconds firstWait, Header& header) {
  for (size_t i = 0; i < header.size(); ++i) {
    header[i] = link.Receive(i == 0 ? firstWait : kByteWait);
    if (header[i] < 0) return false;
  }
  return true;
}

bool Is(const Header& header, uint8_t command, int length) {
  return header == Header{kTi92ToPc, command, length & 0xFF, length >> 8};
}

enum class Packet { kGood, kBadChecksum, kFailed };

// One data packet with the screen; kFailed with error set when it is not one
// or does not arrive whole.
Packet ReceiveDataPacket(ByteLink& link, std::chrono::milliseconds answerWait, LayerBuffer& layers,
                         std::string& error) {
  Header header;
  if (!ReceiveHeader(link, answerWait, header)) {
    error = "the calculator did not send its screen";
    return Packet::kFailed;
  }
  if (!Is(header, kData, kLayerBytes)) {
    error = "the calculator sent " + Hex(header) + " instead of its screen";
    return Packet::kFailed;
  }
  unsigned sum = 0;
  for (int i = 0; i < kLayerBytes; ++i) {
    const int byte = link.Receive(kByteWait);
    if (byte < 0) {
      error = "the screen stopped after " + std::to_string(i) + " of " +
              std::to_string(kLayerBytes) + " bytes";
      return Packet::kFailed;
    }
    layers[i] = byte;
    sum += byte;
  }
  const int low = link.Receive(kByteWait);
  const int high = low < 0 ? -1 : link.Receive(kByteWait);
  if (high < 0) {
    error = "the screen's checksum did not arrive";
    return Packet::kFailed;
  }
  return (sum & 0xFFFF) == static_cast<unsigned>(low | high << 8) ? Packet::kGood
                                                                  : Packet::kBadChecksum;
}

std::string Exchange(ByteLink& link, LayerBuffer& layers, std::chrono::milliseconds answerWait) {
  if (!SendPacket(link, kScreenCommand)) return "the calculator did not take the screen request";
  Header header;
  if (!ReceiveHeader(link, answerWait, header))
    return "the calculator did not answer the screen request";
  if (!Is(header, kAcknowledge, 0))
    return "the calculator answered the screen request with " + Hex(header);

  for (int tries = 1;; ++tries) {
    std::string error;
    switch (ReceiveDataPacket(link, answerWait, layers, error)) {
      case Packet::kFailed:
        return error;
      case Packet::kGood:
        if (!SendPacket(link, kAcknowledge))
          return "the calculator did not take the acknowledgement";
        return {};
      case Packet::kBadChecksum:
        if (tries >= kScreenTries)
          return "the screen arrived with a bad checksum " + std::to_string(tries) + " times";
        if (!SendPacket(link, kChecksumError))
          return "the calculator did not take the resend request";
        break;
    }
  }
}

}  // namespace

std::string ReceiveScreen(ByteLink& link, LayerBuffer& layers,
                          std::chrono::milliseconds answerWait) {
  std::string error = Exchange(link, layers, answerWait);
  if (!error.empty()) {
    for (int drained = 0; drained < kMaxDrain && link.Receive(kQuiet) >= 0; ++drained) {
    }
  }
  return error;
}

bool RequestScreen(ByteLink& link, Picture& picture, std::string& error,
                   std::chrono::milliseconds answerWait) {
  auto layers = std::make_unique<LayerBuffer>();  // 45 KB: kept off the stack
  error = ReceiveScreen(link, *layers, answerWait);
  if (!error.empty()) return false;
  picture.Fill(kWhite);
  RenderLayers([&picture](int x, int y, uint32_t colour) { picture.At(x, y) = colour; }, 1,
               *layers);
  return true;
}

std::string ShowRequestedScreen(PictureView& view, ByteLink& link,
                                std::chrono::milliseconds answerWait) {
  view.TimerOff();
  view.SetStatusText(kRequestingText);
  view.RepaintNow();
  auto layers = std::make_unique<LayerBuffer>();
  const std::string error = ReceiveScreen(link, *layers, answerWait);
  if (error.empty()) {
    view.ClearPicture();
    RenderLayers([&view](int x, int y, uint32_t colour) { view.SetPixel(x, y, colour); }, 1,
                 *layers);
    view.SetStatusText(view.StatusText() + kDoneSuffix);
  } else {
    view.SetStatusText(kErrorText);
  }
  view.RepaintNow();
  view.Pause(kResultPauseMs);
  view.SetStatusText(kWaitingText);
  view.TimerOn();
  return error;
}
