#include "exchange/usb/UsbParameter.h"

#include <dusb_vpkt.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace lumigrab {

namespace {

// Parameter count (2), id (2), status (1) and the value's size (2).
constexpr size_t kAnswerHead = 7;
// The longest delay the library itself waits out for a calculator.
constexpr uint32_t kLongestDelayMicroseconds = 400000;

uint32_t BigEndian(const uint8_t* bytes, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

// One virtual packet from the calculator, freed with the library's own call.
struct Packet {
  explicit Packet(CalcHandle* calc) : calc(calc), packet(dusb_vtl_pkt_new_ex(calc, 0, 0, nullptr)) {}
  ~Packet() {
    if (packet) dusb_vtl_pkt_del(calc, packet);
  }
  Packet(const Packet&) = delete;
  Packet& operator=(const Packet&) = delete;

  int Receive(uint32_t largest) {
    uint32_t declared = 0;
    return largest > 0 ? dusb_recv_data_varsize(calc, packet, &declared, largest) : dusb_recv_data(calc, packet);
  }

  CalcHandle* calc;
  DUSBVirtualPacket* packet;
};

}  // namespace

std::optional<std::vector<uint8_t>> ParameterValue(const uint8_t* data, size_t size, uint16_t id) {
  if (!data || size < kAnswerHead) return std::nullopt;
  if (BigEndian(data, 2) != 1 || BigEndian(data + 2, 2) != id || data[4] != 0) return std::nullopt;
  return std::vector<uint8_t>(data + kAnswerHead, data + size);
}

std::optional<std::vector<uint8_t>> ReadParameter(CalcHandle* calc, uint16_t id, uint32_t largest, int& code) {
  const uint16_t asked[] = {id};
  code = dusb_cmd_s_param_request(calc, 1, asked);
  if (code != 0) return std::nullopt;
  // Small answers are read as they come; a larger one (a screenshot) needs
  // its room set aside before the library assembles it.
  const uint32_t room = largest > 0xFFFF ? largest : 0;
  auto reply = std::make_unique<Packet>(calc);
  code = reply->packet ? reply->Receive(room) : kInvalidPacket;
  if (code == 0 && reply->packet->type == DUSB_VPKT_DELAY_ACK && reply->packet->size >= 4) {
    const uint32_t delay = std::min(BigEndian(reply->packet->data, 4), kLongestDelayMicroseconds);
    std::this_thread::sleep_for(std::chrono::microseconds(delay));
    reply = std::make_unique<Packet>(calc);
    code = reply->packet ? reply->Receive(room) : kInvalidPacket;
  }
  if (code != 0) return std::nullopt;
  const DUSBVirtualPacket& answer = *reply->packet;
  if (answer.type == DUSB_VPKT_ERROR) {
    code = kCalculatorError;  // its refusal, whose own number is not kept
    return std::nullopt;
  }
  std::optional<std::vector<uint8_t>> value =
      answer.type == DUSB_VPKT_PARM_DATA ? ParameterValue(answer.data, answer.size, id) : std::nullopt;
  if (!value || value->size() > largest) {
    code = kInvalidPacket;
    return std::nullopt;
  }
  return value;
}

}  // namespace lumigrab
