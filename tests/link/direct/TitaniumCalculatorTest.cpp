// The TI-89 Titanium's far end on its own: the raw packets the PC reads back
// are checked here byte for byte, so a fault in the far end is not mistaken
// for one in the program when the calculator library runs against it.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/TitaniumCalculator.h"
#include "tests/support/TitaniumScreens.h"

namespace lumigrab {

using namespace titanium;

namespace {

using Bytes = std::vector<uint8_t>;

struct Raw {
  uint8_t type;
  Bytes data;
};

Bytes Big32(uint32_t value) {
  return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value)};
}

Bytes Wire(uint8_t type, const Bytes& data) {
  Bytes wire = Big32(static_cast<uint32_t>(data.size()));
  wire.push_back(type);
  wire.insert(wire.end(), data.begin(), data.end());
  return wire;
}

// The library's screen request: one parameter, the screen, in one raw packet.
const Bytes kScreenRequest = Wire(kVirtualDataLast, {0, 0, 0, 4, 0x00, 0x07, 0x00, 0x01, 0x00, 0x22});
const Bytes kAcknowledge = Wire(kVirtualDataAcknowledge, {0xE0, 0x00});

// The PC's side: writes transfers, reads the USB packets back as raw packets.
class PcSide {
 public:
  explicit PcSide(TitaniumCalculator& calculator, size_t packetSize = 64)
      : calculator_(calculator), packetSize_(packetSize) {}

  std::vector<Raw> Write(const Bytes& transfer) {
    std::vector<Raw> raws;
    for (const auto& packet : calculator_.FromPc(transfer)) {
      EXPECT_LE(packet.size(), packetSize_);
      // A transfer ends with a short packet: an empty one when it came out even.
      if (packet.empty()) {
        EXPECT_TRUE(stream_.empty() && lastWasFull_);
      }
      lastWasFull_ = packet.size() == packetSize_;
      stream_.insert(stream_.end(), packet.begin(), packet.end());
      while (stream_.size() >= 5) {
        const uint32_t size = uint32_t{stream_[0]} << 24 | stream_[1] << 16 | stream_[2] << 8 | stream_[3];
        if (stream_.size() < 5 + size) break;
        raws.push_back({stream_[4], {stream_.begin() + 5, stream_.begin() + 5 + size}});
        stream_.erase(stream_.begin(), stream_.begin() + 5 + size);
        EXPECT_TRUE(stream_.empty() || packet.size() < packetSize_) << "a raw packet shares a transfer";
      }
    }
    return raws;
  }

  // Acknowledges raw packets of a virtual packet until its last one, as the
  // library does; gives the raw packets and the whole virtual packet.
  std::vector<Raw> ReadVirtual(std::vector<Raw> first, uint16_t& type, Bytes& data) {
    std::vector<Raw> all;
    for (std::vector<Raw> raws = std::move(first); !raws.empty(); ) {
      EXPECT_EQ(raws.size(), 1u) << "the calculator sent on without an acknowledgement";
      all.push_back(raws[0]);
      if (raws[0].type == kVirtualDataLast) break;
      raws = Write(kAcknowledge);
    }
    Bytes whole;
    for (const Raw& raw : all) whole.insert(whole.end(), raw.data.begin(), raw.data.end());
    if (whole.size() < 6) return all;
    const uint32_t declared = uint32_t{whole[0]} << 24 | whole[1] << 16 | whole[2] << 8 | whole[3];
    type = static_cast<uint16_t>(whole[4] << 8 | whole[5]);
    data.assign(whole.begin() + 6, whole.end());
    EXPECT_EQ(declared, data.size());
    return all;
  }

 private:
  TitaniumCalculator& calculator_;
  size_t packetSize_;
  Bytes stream_;
  bool lastWasFull_ = false;
};

Bytes ScreenAnswer(const TitaniumCalculator::Screen& screen) {
  const uint8_t head[] = {0x00, 0x01, 0x00, 0x22, 0x00, 0x0F, 0x00};
  Bytes answer(sizeof head + screen.size());
  std::copy(std::begin(head), std::end(head), answer.begin());
  std::copy(screen.begin(), screen.end(), answer.begin() + sizeof head);
  return answer;
}

// The screen request answered whole for each buffer the PC may allocate and
// each USB packet size, the answer cut into raw packets no larger than the
// buffer and each sent only once the one before it was acknowledged.
TEST(TitaniumCalculator, AnswersTheScreenRequestInRawPacketsOfTheNegotiatedSize) {
  const struct {
    uint32_t asked;      // the PC's buffer size request; 0 for none
    uint32_t allocated;  // what the calculator allocates, and then sends in
    size_t packetSize;
  } cases[] = {
      {0, kLargestRawData, 64}, {0x3A, 0x3A, 64}, {250, 250, 32}, {4096, kLargestRawData, 64},
      {59, 59, 64},  // 59 + 5 = 64: each such raw packet ends with an empty USB packet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    TitaniumCalculator calculator(TitaniumPattern(), c.packetSize);
    PcSide pc(calculator, c.packetSize);
    if (c.asked != 0) {
      const auto allocation = pc.Write(Wire(kBufferSizeRequest, Big32(c.asked)));
      ASSERT_EQ(allocation.size(), 1u);
      EXPECT_EQ(allocation[0].type, kBufferSizeAllocation);
      EXPECT_EQ(allocation[0].data, Big32(c.allocated));
    }
    const auto raws = pc.Write(kScreenRequest);
    ASSERT_EQ(raws.size(), 2u);
    EXPECT_EQ(raws[0].type, kVirtualDataAcknowledge);
    EXPECT_EQ(raws[0].data, (Bytes{0xE0, 0x00}));

    uint16_t type = 0;
    Bytes data;
    const auto parts = pc.ReadVirtual({raws[1]}, type, data);
    EXPECT_EQ(type, kParameterData);
    EXPECT_EQ(data, ScreenAnswer(TitaniumPattern()));
    for (const Raw& raw : parts) EXPECT_LE(raw.data.size(), c.allocated);
    EXPECT_EQ(parts.size(), (data.size() + 6 + c.allocated - 1) / c.allocated);
    EXPECT_TRUE(pc.Write(kAcknowledge).empty());  // nothing more to send
    EXPECT_EQ(calculator.ScreensSent(), 1);
    EXPECT_EQ(calculator.Fault(), "");
  }
}

// A calculator that asks for a buffer of its own acknowledges the request
// only once the PC has allocated it, and then sends in that size.
TEST(TitaniumCalculator, AsksForABufferBeforeAcknowledging) {
  TitaniumCalculator calculator(TitaniumPattern());
  calculator.AskForBuffer(500);
  PcSide pc(calculator);
  auto raws = pc.Write(kScreenRequest);
  ASSERT_EQ(raws.size(), 1u);
  EXPECT_EQ(raws[0].type, kBufferSizeRequest);
  EXPECT_EQ(raws[0].data, Big32(500));

  raws = pc.Write(Wire(kBufferSizeAllocation, Big32(300)));
  ASSERT_EQ(raws.size(), 2u);
  EXPECT_EQ(raws[0].type, kVirtualDataAcknowledge);
  uint16_t type = 0;
  Bytes data;
  const auto parts = pc.ReadVirtual({raws[1]}, type, data);
  EXPECT_EQ(data, ScreenAnswer(TitaniumPattern()));
  EXPECT_EQ(parts[0].data.size(), 300u);
  EXPECT_EQ(calculator.Fault(), "");
}

// "Wait a while" first, then the screen once that was acknowledged.
TEST(TitaniumCalculator, DelaysTheAnswerWhenToldTo) {
  TitaniumCalculator calculator(TitaniumPattern());
  calculator.DelayAnswers(250000);
  PcSide pc(calculator);
  auto raws = pc.Write(kScreenRequest);
  ASSERT_EQ(raws.size(), 2u);
  uint16_t type = 0;
  Bytes data;
  pc.ReadVirtual({raws[1]}, type, data);
  EXPECT_EQ(type, kDelayAcknowledge);
  EXPECT_EQ(data, Big32(250000));
  raws = pc.Write(kAcknowledge);
  ASSERT_EQ(raws.size(), 1u);
  pc.ReadVirtual(raws, type, data);
  EXPECT_EQ(type, kParameterData);
  EXPECT_EQ(data, ScreenAnswer(TitaniumPattern()));
}

// An ignored request gets no word at all; the next one its answer, even when
// its packet arrives in pieces.
TEST(TitaniumCalculator, IgnoresRequestsWhenToldToThenAnswersAgain) {
  TitaniumCalculator calculator(TitaniumPattern());
  calculator.IgnoreRequests(1);
  PcSide pc(calculator);
  EXPECT_TRUE(pc.Write(kScreenRequest).empty());
  EXPECT_TRUE(pc.Write(Bytes(kScreenRequest.begin(), kScreenRequest.begin() + 3)).empty());
  const auto raws = pc.Write(Bytes(kScreenRequest.begin() + 3, kScreenRequest.end()));
  ASSERT_EQ(raws.size(), 2u);
  uint16_t type = 0;
  Bytes data;
  pc.ReadVirtual({raws[1]}, type, data);
  EXPECT_EQ(data, ScreenAnswer(TitaniumPattern()));
  EXPECT_EQ(calculator.ScreensSent(), 1);
}

// What a calculator cannot take: a parameter it does not know is answered as
// such, another request with an error, and wrong raw packets are noted.
TEST(TitaniumCalculator, RefusesWhatItDoesNotKnow) {
  {
    TitaniumCalculator calculator(TitaniumPattern());
    PcSide pc(calculator);
    // The free RAM and the screen: only the screen is given.
    const auto raws = pc.Write(Wire(kVirtualDataLast, {0, 0, 0, 6, 0x00, 0x07, 0, 2, 0x00, 0x0E, 0x00, 0x22}));
    ASSERT_EQ(raws.size(), 2u);
    uint16_t type = 0;
    Bytes data;
    pc.ReadVirtual({raws[1]}, type, data);
    Bytes expected = {0x00, 0x02, 0x00, 0x0E, 0x01};
    const Bytes screen = ScreenAnswer(TitaniumPattern());
    expected.insert(expected.end(), screen.begin() + 2, screen.end());
    EXPECT_EQ(data, expected);
  }
  const struct {
    Bytes transfer;
    bool answersError;
    std::string fault;
  } cases[] = {
      {Wire(kVirtualDataLast, {0, 0, 0, 0, 0x00, 0x09}), true, ""},  // a directory listing
      {Wire(kVirtualDataLast, {0, 0, 0, 9, 0x00, 0x07, 0x00, 0x01, 0x00, 0x22}), true,
       "a virtual packet of 4 bytes declared as 9"},
      {kAcknowledge, false, "an unexpected raw packet of type 5 and 2 bytes"},
      {Wire(kBufferSizeAllocation, Big32(100)), false, "an unexpected raw packet of type 2 and 4 bytes"},
      {Wire(9, {1, 2}), false, "an unexpected raw packet of type 9 and 2 bytes"},
      {{0x00, 0x00, 0x13, 0x88, kVirtualData}, false, "a raw packet of 5000 bytes"},
  };
  for (const auto& c : cases) {
    TitaniumCalculator calculator(TitaniumPattern());
    PcSide pc(calculator);
    const auto raws = pc.Write(c.transfer);
    EXPECT_EQ(calculator.Fault(), c.fault);
    if (!c.answersError) {
      EXPECT_TRUE(raws.empty());
      continue;
    }
    ASSERT_EQ(raws.size(), 2u);
    uint16_t type = 0;
    Bytes data;
    pc.ReadVirtual({raws[1]}, type, data);
    EXPECT_EQ(type, kError);
    EXPECT_EQ(calculator.ScreensSent(), 0);
  }
}

}  // namespace

}  // namespace lumigrab
