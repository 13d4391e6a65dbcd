/*
 * Plays the calculator's side of the protocol as a state machine driven only by the PC's
 * transfers. FromPc gathers bytes into raw packets and TakeRaw sorts them by type; TakeVirtualData
 * joins request pieces, and Answer queues whole replies. SendNext then cuts a reply and releases
 * one raw packet at a time, held back by the two awaiting flags, and Put splits that into USB
 * packets. A bad input is recorded in fault_, where a later one replaces it.
 */
#include "tests/support/DusbCalculator.h"

#include <algorithm>
#include <utility>

namespace lumigrab {

using namespace dusb;

namespace {

// Reads big-endian without a bounds check, so callers test the length first.
uint32_t Big32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 |
         bytes[at + 3];
}

uint16_t Big16(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutBig16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

// The error a calculator gives for a request it does not understand.
const std::vector<uint8_t> kInvalidRequest = {0x00, 0x12};

}  // namespace

DusbCalculator::DusbCalculator(Parameters parameters, size_t packetSize)
    : parameters_(std::move(parameters)), packetSize_(packetSize) {}

std::vector<DusbCalculator::Packet> DusbCalculator::FromPc(std::span<const uint8_t> transfer) {
  std::vector<Packet> out;
  pending_.insert(pending_.end(), transfer.begin(), transfer.end());
  // Transfers need not line up with raw packets: one may hold several, or only part of one. Five
  // bytes are the length and type, the least needed to judge a packet; an incomplete one stays in
  // pending_ for the next call.
  while (pending_.size() >= 5) {
    const uint32_t size = Big32(pending_, 0);
    if (size > kLargestRawData) {
      fault_ = "a raw packet of " + std::to_string(size) + " bytes";
      // With a length that cannot be believed there is no telling where the next packet starts, so
      // everything held is dropped.
      pending_.clear();
      break;
    }
    if (pending_.size() < 5 + size) break;
    const Raw raw{pending_[4], {pending_.begin() + 5, pending_.begin() + 5 + size}};
    pending_.erase(pending_.begin(), pending_.begin() + 5 + size);
    TakeRaw(raw, out);
  }
  return out;
}

void DusbCalculator::TakeRaw(const Raw& raw, std::vector<Packet>& out) {
  switch (raw.type) {
    case kBufferSizeRequest:
      if (raw.data.size() != 4) break;
      // The PC's wish is granted up to the maximum: 250 gives 250, 2000 gives 1023.
      rawLimit_ = std::min(Big32(raw.data, 0), kLargestRawData);
      {
        std::vector<uint8_t> size;
        PutBig32(size, rawLimit_);
        Put(kBufferSizeAllocation, size, out);
      }
      return;
    case kBufferSizeAllocation:
      if (raw.data.size() != 4 || !awaitingAllocation_) break;
      awaitingAllocation_ = false;
      rawLimit_ = std::min(Big32(raw.data, 0), kLargestRawData);
      // This is the acknowledgement TakeVirtualData withheld when it asked for a buffer. It goes
      // out before SendNext, as an answer may already be queued behind it.
      Put(kVirtualDataAcknowledge, {0xE0, 0x00}, out);
      SendNext(out);
      return;
    case kVirtualData:
    case kVirtualDataLast:
      TakeVirtualData(raw, out);
      return;
    case kVirtualDataAcknowledge:
      if (raw.data != std::vector<uint8_t>{0xE0, 0x00} || !awaitingAcknowledge_) break;
      awaitingAcknowledge_ = false;
      SendNext(out);
      return;
    default:
      break;
  }
  fault_ = "an unexpected raw packet of type " + std::to_string(raw.type) + " and " +
           std::to_string(raw.data.size()) + " bytes";
}

void DusbCalculator::TakeVirtualData(const Raw& raw, std::vector<Packet>& out) {
  const bool first = !inVirtual_;
  if (first) {
    if (raw.data.size() < 6) {
      fault_ = "a virtual packet without its header";
      return;
    }
    declared_ = Big32(raw.data, 0);
    virtualType_ = Big16(raw.data, 4);
    virtualData_.assign(raw.data.begin() + 6, raw.data.end());
    // Decided once, on the first raw packet, so a request in several pieces uses up one count.
    ignoring_ = ignore_ > 0;
    if (ignoring_) --ignore_;
  } else {
    virtualData_.insert(virtualData_.end(), raw.data.begin(), raw.data.end());
  }
  // Updated before the ignoring return, so the end of an ignored request is still noticed and the
  // next one is read as new.
  inVirtual_ = raw.type == kVirtualData;
  if (ignoring_) return;

  if (first && askFor_ != 0) {
    std::vector<uint8_t> size;
    PutBig32(size, askFor_);
    Put(kBufferSizeRequest, size, out);
    awaitingAllocation_ = true;  // the acknowledgement follows the allocation
  } else {
    Put(kVirtualDataAcknowledge, {0xE0, 0x00}, out);
  }
  if (inVirtual_) return;
  // The declared size leaves out the six header bytes, which were never put into virtualData_.
  if (virtualData_.size() != declared_) {
    fault_ = "a virtual packet of " + std::to_string(virtualData_.size()) + " bytes declared as " +
             std::to_string(declared_);
    QueueVirtual(kError, kInvalidRequest);
  } else {
    Answer(virtualType_, virtualData_);
  }
  SendNext(out);
}

void DusbCalculator::Answer(uint16_t type, const std::vector<uint8_t>& data) {
  const size_t count = data.size() >= 2 ? Big16(data, 0) : 0;
  // A request is a count and that many two-byte ids: 00 01 00 22 asks for the screen alone, 2 + 2
  // * 1 = 4 bytes.
  if (type != kParameterRequest || count == 0 || data.size() != 2 + 2 * count) {
    QueueVirtual(kError, kInvalidRequest);
    return;
  }
  if (delay_ != 0) {
    std::vector<uint8_t> delay;
    PutBig32(delay, delay_);
    // A virtual packet of its own, queued ahead of the data, so the PC must acknowledge it before
    // the data starts.
    QueueVirtual(kDelayAcknowledge, delay);
  }
  std::vector<uint8_t> reply;
  PutBig16(reply, static_cast<uint16_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const uint16_t id = Big16(data, 2 + 2 * i);
    asked_.push_back(id);
    PutBig16(reply, id);
    const auto known = parameters_.find(id);
    if (known == parameters_.end()) {
      reply.push_back(1);  // not known: no size, no value
      continue;
    }
    // The size field has two bytes: a CE's 153600-byte screen overflows it,
    // and the PC goes by the virtual packet's own length instead.
    reply.push_back(0);
    // For 153600 bytes this writes 22528, the remainder modulo 65536.
    PutBig16(reply, static_cast<uint16_t>(known->second.size()));
    reply.insert(reply.end(), known->second.begin(), known->second.end());
    if (id == kScreenParameter) ++screensSent_;
  }
  QueueVirtual(kParameterData, reply);
}

void DusbCalculator::QueueVirtual(uint16_t type, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> whole;
  PutBig32(whole, static_cast<uint32_t>(data.size()));
  PutBig16(whole, type);
  whole.insert(whole.end(), data.begin(), data.end());
  answers_.push_back(std::move(whole));
}

void DusbCalculator::SendNext(std::vector<Packet>& out) {
  if (awaitingAllocation_ || awaitingAcknowledge_) return;
  // A buffer of no bytes could carry nothing: no answer is cut into it.
  if (rawLimit_ == 0) {
    fault_ = "a buffer of no bytes was allocated";
    return;
  }
  // The next answer is cut only when the last one has wholly left. With a limit of 1023, a
  // 153600-byte screen asked for alone makes 153613 bytes with its headers: 150 full raw packets
  // and a last one of 163.
  if (outgoing_.empty() && !answers_.empty()) {
    // Cut only now, with the buffer the PC has allocated by this time.
    const std::vector<uint8_t> whole = std::move(answers_.front());
    answers_.pop_front();
    for (size_t at = 0; at < whole.size(); at += rawLimit_) {
      const size_t end = std::min<size_t>(whole.size(), at + rawLimit_);
      outgoing_.push_back({end == whole.size() ? kVirtualDataLast : kVirtualData,
                           {whole.begin() + static_cast<long>(at), whole.begin() + static_cast<long>(end)}});
    }
  }
  if (outgoing_.empty()) return;
  Put(outgoing_.front().type, outgoing_.front().data, out);
  outgoing_.pop_front();
  awaitingAcknowledge_ = true;
}

void DusbCalculator::Put(uint8_t type, const std::vector<uint8_t>& data, std::vector<Packet>& out) const {
  std::vector<uint8_t> wire;
  PutBig32(wire, static_cast<uint32_t>(data.size()));
  wire.push_back(type);
  wire.insert(wire.end(), data.begin(), data.end());
  for (size_t at = 0; at < wire.size(); at += packetSize_)
    out.emplace_back(wire.begin() + static_cast<long>(at),
                     wire.begin() + static_cast<long>(std::min(wire.size(), at + packetSize_)));
  // A full last packet does not show that the transfer is over. With 64-byte packets, 59 bytes of
  // data and the 5-byte header fill one exactly, so an empty one follows; an acknowledgement takes
  // 7 bytes and needs none.
  if (wire.size() % packetSize_ == 0) out.emplace_back();
}

}  // namespace lumigrab
