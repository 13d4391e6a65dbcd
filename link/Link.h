// A link to the calculator as the window and the tools use it: the port list's
// entry it stands behind, why it cannot be reached, bytes or packets both
// ways, waiting for activity, and whether it went away. It knows no model and
// no screen: the exchanges above it (exchange/) speak the calculators'
// protocols over it. The parallel port's handshake (link/HandshakeLink.h),
// the byte cables (link/cable/) and a calculator's own USB port
// (link/direct/) are each one.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "link/CutOff.h"

namespace lumigrab {

class UsbCalculatorPort;

// What a receive waits for, which says how long it may wait.
struct ByteWait {
  enum class For {
    kTransferStart,  // the first byte of a transfer the calculator starts: a short look
    kNextByte,       // the next byte of that transfer: as long as the calculator is patient
    kExchange,       // a byte of an exchange the PC started: up to `within`
  };
  For what = For::kTransferStart;
  std::chrono::milliseconds within{0};

  static constexpr ByteWait TransferStart() { return {For::kTransferStart, {}}; }
  static constexpr ByteWait NextByte() { return {For::kNextByte, {}}; }
  static constexpr ByteWait Within(std::chrono::milliseconds wait) { return {For::kExchange, wait}; }
};

class Link {
 public:
  virtual ~Link() = default;

  // The port list: 0 chooses LPT1, 1 LPT2; any other index leaves the entry
  // as it was. A register link claims that pair; every other link stands
  // behind both entries and opens, or opens again, on each choice.
  void SelectPort(int index);
  // "LPT1" or "LPT2"; empty while no entry is chosen.
  std::string EntryName() const;
  // Why the chosen entry cannot be reached; empty when it can, or none is chosen.
  const std::string& Problem() const { return problem_; }
  bool Usable() const { return entry_ >= 0 && problem_.empty(); }
  // What the user is told when the entry cannot be reached ("No access to
  // LPT1: " and why, "No access to SilverLink: " for a link that stands
  // behind the list); empty when it can.
  std::string NoAccessText() const;
  // What stands behind the chosen entry ("LPT1 is /dev/parport0 at 0xD010");
  // empty when it cannot be reached or there is nothing to say.
  std::string PortDescription() const;
  // The name the user knows the link by when it is not the list's own entry
  // ("SilverLink"); empty for LPT1 and LPT2 themselves.
  virtual std::string Name() const { return {}; }
  // What stands behind the entry ("/dev/parport0 at 0xD010", "the GrayLink
  // cable on /dev/ttyS0"); empty when there is nothing worth saying.
  virtual std::string Describe() const { return {}; }

  // One byte, 0..255, or -1 when none came as wait allows, it did not arrive
  // whole, the entry cannot be reached or cutOff was reached meanwhile.
  int ReceiveByte(const ByteWait& wait, const CutOff& cutOff = {});
  // Fills bytes as that many ReceiveByte calls would; how many arrived
  // before the first that did not.
  size_t ReceiveBytes(std::span<uint8_t> bytes, const ByteWait& wait, const CutOff& cutOff = {});
  // Sends bytes to the calculator. Empty when they went out, otherwise why not.
  std::string SendBytes(const std::vector<uint8_t>& bytes, const CutOff& cutOff = {});
  // After a failed transfer: what is left of it, still arriving or waiting in
  // the link, is thrown away before a transfer start is looked for again, so
  // that none of it is taken for a new header. Nothing to do on a link that
  // hands over bits, whose calculator gives up on a transfer left unanswered.
  virtual void DiscardRestOfTransfer() {}

  // What the link carries, so that the exchange speaking over it is chosen
  // without a cast: the calculator's own USB port it reaches, or nullptr
  // for a link that moves the link port's bytes (link/direct/ is the one
  // kind that answers otherwise).
  virtual UsbCalculatorPort* CalculatorPort() { return nullptr; }

  // For a caller that would otherwise poll idle lines: where the link can
  // sleep until its lines change (a virtual cable), or knows they never will
  // (the Titanium's own port), looks once and, while no transfer has begun,
  // sleeps until they change, at most limit and no longer than cutOff
  // allows, and returns true. False at once where the link can only be
  // polled or has no lines (a byte cable waits for its first byte itself),
  // and after that one look when a line is held.
  virtual bool WaitWhileIdle(std::chrono::milliseconds limit, const CutOff& cutOff = {});
  // Whether both lines read released, so that no transfer has begun; nothing
  // for a link without lines to look at (a byte cable) or out of reach.
  virtual std::optional<bool> LinesIdle() { return std::nullopt; }
  // Whether the calculator has started another transfer since the first
  // byte of the last one received, where the link can tell (a virtual
  // cable's transfer counter); false where it cannot. A line held then is
  // the new transfer's first bit, not the middle of the old one.
  virtual bool AnotherTransferStarted() { return false; }

  // Why the link went away for good (a virtual cable whose file was cut
  // short, a cable pulled out); empty while it works.
  virtual std::string LostReason() const { return {}; }
  // The same for the window's status bar, where it reads as a failed opening
  // would ("No access to SilverLink: the cable was unplugged").
  virtual std::string LostStatus() const { return LostReason(); }

 protected:
  // Makes the entry (0 or 1) usable: empty when it is, otherwise why not.
  virtual std::string Open(int entry) = 0;
  // ReceiveByte and SendBytes once the entry was reached.
  virtual int Receive(const ByteWait& wait, const CutOff& cutOff) = 0;
  virtual std::string Send(const std::vector<uint8_t>& bytes, const CutOff& cutOff) = 0;
  // ReceiveBytes once the entry was reached: by default byte by byte; a
  // link whose every call costs more than a byte takes them all at once.
  virtual size_t ReceiveBlock(std::span<uint8_t> bytes, const ByteWait& wait, const CutOff& cutOff);

 private:
  int entry_ = -1;
  std::string problem_;
};

}  // namespace lumigrab
