// A calculator at the far end of its own USB port that speaks the newer USB
// protocol (the TI-84 Plus family, the colour CEs, the TI-89 Titanium), as
// the calculator library meets it: raw packets (a length, a type, data), the
// buffer-size negotiation, virtual packets cut into raw packets and each raw
// packet acknowledged, and parameter requests answered from a table of
// parameters (the screen among them). Bytes in, packets out: it is handed
// each transfer the PC writes and gives back the USB packets the PC then
// reads, so it runs as well on a fake USB device as in a unit test.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace lumigrab {

namespace dusb {

// Raw packet types.
inline constexpr uint8_t kBufferSizeRequest = 1;
inline constexpr uint8_t kBufferSizeAllocation = 2;
inline constexpr uint8_t kVirtualData = 3;
inline constexpr uint8_t kVirtualDataLast = 4;
inline constexpr uint8_t kVirtualDataAcknowledge = 5;

// Virtual packet types.
inline constexpr uint16_t kParameterRequest = 0x0007;
inline constexpr uint16_t kParameterData = 0x0008;
inline constexpr uint16_t kDelayAcknowledge = 0xBB00;
inline constexpr uint16_t kError = 0xEE00;

// Parameters: the product's number and name, and the screen.
inline constexpr uint16_t kProductNumberParameter = 0x0001;
inline constexpr uint16_t kProductNameParameter = 0x0002;
inline constexpr uint16_t kScreenParameter = 0x0022;

// The largest raw packet's data the calculator takes or sends unless the
// PC asks for less.
inline constexpr uint32_t kLargestRawData = 1023;

}  // namespace dusb

class DusbCalculator {
 public:
  using Packet = std::vector<uint8_t>;
  using Parameters = std::map<uint16_t, std::vector<uint8_t>>;

  // packetSize: the USB packet size the PC reads in (64 on the calculator).
  explicit DusbCalculator(Parameters parameters, size_t packetSize = 64);

  // What a calculator may or may not do, for the tests to choose:
  // - asks for a buffer of its own (as the PC does) before it acknowledges
  //   the first packet of a request, and only acknowledges once the PC has
  //   allocated one;
  void AskForBuffer(uint32_t size) { askFor_ = size; }
  // - answers a parameter request first with "wait this long" (microseconds);
  void DelayAnswers(uint32_t microseconds) { delay_ = microseconds; }
  // - takes the next `count` requests without a word, as one that is off.
  void IgnoreRequests(int count) { ignore_ = count; }
  // - holds another value of a parameter from now on (a new screen, say).
  void SetParameter(uint16_t id, std::vector<uint8_t> value) { parameters_[id] = std::move(value); }

  // One transfer the PC wrote; returns the USB packets the calculator sends
  // because of it, in order (an empty one where the transfer's length is a
  // multiple of the packet size, as USB ends such a transfer).
  std::vector<Packet> FromPc(std::span<const uint8_t> transfer);

  int ScreensSent() const { return screensSent_; }
  uint32_t RawDataLimit() const { return rawLimit_; }
  // The parameters asked for so far, in order.
  const std::vector<uint16_t>& Asked() const { return asked_; }
  // What the PC sent that this calculator could not take; empty while all
  // was well.
  const std::string& Fault() const { return fault_; }

 private:
  struct Raw {
    uint8_t type;
    std::vector<uint8_t> data;
  };

  void TakeRaw(const Raw& raw, std::vector<Packet>& out);
  void TakeVirtualData(const Raw& raw, std::vector<Packet>& out);
  void Answer(uint16_t type, const std::vector<uint8_t>& data);
  // Queues a virtual packet, cut into raw packets the PC acknowledges one by one.
  void QueueVirtual(uint16_t type, const std::vector<uint8_t>& data);
  // Sends the next queued raw packet, if one waits and the PC is not still
  // to acknowledge the last or to allocate a buffer.
  void SendNext(std::vector<Packet>& out);
  void Put(uint8_t type, const std::vector<uint8_t>& data, std::vector<Packet>& out) const;

  Parameters parameters_;
  size_t packetSize_;
  uint32_t rawLimit_ = dusb::kLargestRawData;
  uint32_t askFor_ = 0;
  uint32_t delay_ = 0;
  int ignore_ = 0;

  std::vector<uint8_t> pending_;  // what the PC wrote that is no whole raw packet yet
  bool inVirtual_ = false;        // between a virtual packet's first and last raw packets
  bool ignoring_ = false;         // the virtual packet coming in is ignored
  uint32_t declared_ = 0;
  uint16_t virtualType_ = 0;
  std::vector<uint8_t> virtualData_;
  bool awaitingAllocation_ = false;           // asked for a buffer; acknowledges once given one
  std::deque<std::vector<uint8_t>> answers_;  // whole virtual packets not yet cut into raw ones
  std::deque<Raw> outgoing_;
  bool awaitingAcknowledge_ = false;
  int screensSent_ = 0;
  std::vector<uint16_t> asked_;
  std::string fault_;
};

}  // namespace lumigrab
