/*
 * Puts the emulated calculators behind FarEnd and lets the fuzz input decide what each written
 * transfer gets back. The device's onWrite callback leads to Answer, which hands the transfer to
 * the far end, then reads one operation and its operands from the input. Answer, SendInputPackets
 * and Change all read from the same FuzzInput, so the order and number of their reads settle what
 * every later byte means.
 */
#include "tests/fuzz/UsbAnswerScript.h"

#include <algorithm>
#include <utility>

#include "tests/support/DusbCalculator.h"
#include "tests/support/NspireCalculator.h"

namespace lumigrab {

namespace {

// Screen sizes worth trying: none, one byte either side of each model's,
// each model's, and larger than any.
constexpr size_t kScreenBytes[] = {0, 1, 767, 768, 769, 3839, 3840, 3841, 38400, 153599, 153600, 153601, 200000};

class DusbEnd : public FarEnd {
 public:
  explicit DusbEnd(const UsbCalculatorEnd& end) : calculator_(DusbParameters(end), FakeUsbFarEnd::kPacketSize) {}
  std::vector<Packet> FromPc(std::span<const uint8_t> transfer) override { return calculator_.FromPc(transfer); }
  void Change(FuzzInput& input) override {
    switch (input.Byte() % 5) {
      case 0: {
        // The index is read before the fill byte: 4 and then 0x5A give 769 bytes of 0x5A.
        const size_t size = kScreenBytes[input.Byte() % std::size(kScreenBytes)];
        calculator_.SetParameter(dusb::kScreenParameter, std::vector<uint8_t>(size, input.Byte()));
        break;
      }
      case 1:
        calculator_.SetParameter(dusb::kScreenParameter, input.Bytes(input.Byte()));
        break;
      case 2:
        calculator_.SetParameter(dusb::kProductNameParameter, input.Bytes(input.Byte() % 40));
        break;
      case 3:
        calculator_.AskForBuffer(input.Number());
        break;
      default:
        calculator_.DelayAnswers(input.Byte() * 100u);  // up to a quarter of a second
        break;
    }
  }

 private:
  DusbCalculator calculator_;
};

class NspireFarEndOf : public FarEnd {
 public:
  explicit NspireFarEndOf(const NspireEnd& end)
      : calculator_(end.screen, end.productName, FakeUsbFarEnd::kPacketSize) {}
  std::vector<Packet> FromPc(std::span<const uint8_t> transfer) override { return calculator_.FromPc(transfer); }
  void Change(FuzzInput& input) override {
    switch (input.Byte() % 3) {
      case 0:
        calculator_.TellBitsPerPixel(input.Byte());
        break;
      case 1: {
        // Kept in a variable so that the width is read before the height; as two arguments of one
        // call their order would be unspecified.
        const int width = input.Number() % 400;
        calculator_.AnnounceSize(width, input.Number() % 300);
        break;
      }
      default: {
        // A screen of its own size and kind: a multiple of 8 pixels wide,
        // so that the run-length code's units stay whole.
        const int width = 8 * (1 + input.Byte() % 50);
        // Bytes 29, 159, 1 and 0x3C make a screen of 240 x 160 in kRgb565, filled with 0x3C.
        const int height = 1 + input.Byte() % 255;
        const PixelFormat format = input.Byte() % 2 ? PixelFormat::kRgb565 : PixelFormat::kGrey4;
        Screen screen{width, height, format, {}};
        // Sized from the same width, format and height as the screen, so the bytes match its
        // dimensions.
        screen.bytes.assign(Screen::RowBytes(width, format) * static_cast<size_t>(height), input.Byte());
        calculator_.SetScreen(std::move(screen));
        break;
      }
    }
  }

 private:
  NspireCalculator calculator_;
};

}  // namespace

// Stops at the end of the input, so the result may be shorter than count; it is not padded with
// the zeros that Byte gives there.
std::vector<uint8_t> FuzzInput::Bytes(size_t count) {
  std::vector<uint8_t> bytes;
  while (bytes.size() < count && !Done()) bytes.push_back(Byte());
  return bytes;
}

std::unique_ptr<FarEnd> DusbFarEnd(const UsbCalculatorEnd& end) { return std::make_unique<DusbEnd>(end); }
std::unique_ptr<FarEnd> NspireFarEnd(const NspireEnd& end) { return std::make_unique<NspireFarEndOf>(end); }

UsbAnswerScript::UsbAnswerScript(FakeUsbFarEnd& device, std::unique_ptr<FarEnd> farEnd, FuzzInput& input)
    : device_(device), farEnd_(std::move(farEnd)), input_(input) {
  device_.onWrite = [this](const std::vector<uint8_t>& transfer) { Answer(transfer); };
}

void UsbAnswerScript::SendInputPackets() {
  const std::vector<uint8_t> bytes = input_.Bytes(input_.Byte() % 65);
  device_.Send(bytes);
}

void UsbAnswerScript::Answer(const std::vector<uint8_t>& transfer) {
  // Answers one transfer at a time, since the input position, the far end and the counters below
  // all change on the way.
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<FarEnd::Packet> packets = farEnd_->FromPc(transfer);
  const auto sendAll = [&] {
    for (const auto& packet : packets) device_.SendPacket(packet);
  };
  if (input_.Done()) return sendAll();
  switch (input_.Byte() % 8) {
    case 1: {
      size_t total = 0;
      for (const auto& packet : packets) total += packet.size();
      // Both operands are read even when there is no byte to set, so the record takes up the same
      // input whatever the answer was.
      const uint16_t position = input_.Number();
      const uint8_t value = input_.Byte();
      if (total > 0) {
        // Walks the packets as one run of bytes: with packets of 10 and 5 bytes, position 27
        // becomes 12 and falls on index 2 of the second.
        size_t at = position % total;
        for (auto& packet : packets) {
          if (at < packet.size()) {
            packet[at] = value;
            break;
          }
          at -= packet.size();
        }
      }
      return sendAll();
    }
    case 2: {
      // With n = 80, packets of 64 and 30 bytes go out as 64 and 16. A packet never keeps more
      // than is left, so the subtraction cannot wrap, and packets cut to nothing are not sent.
      size_t left = input_.Byte();
      for (auto& packet : packets) {
        packet.resize(std::min(packet.size(), left));
        left -= packet.size();
        if (!packet.empty()) device_.SendPacket(packet);
      }
      return;
    }
    case 3:
      return SendInputPackets();
    case 4:
      if (++silences_ <= 2) return;
      return sendAll();
    case 5:
      sendAll();
      return SendInputPackets();
    case 6:
      // The device is told once only; a later record of this kind just sends nothing.
      if (!unplugged_) device_.UnplugOnRead();
      unplugged_ = true;
      return;
    case 7:
      // The packets were built before this change, so the PC gets the old calculator's answer now
      // and meets the change from the next transfer on.
      farEnd_->Change(input_);
      return sendAll();
    default:
      return sendAll();
  }
}

}  // namespace lumigrab
