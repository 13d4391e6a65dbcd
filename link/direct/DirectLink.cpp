/*
 * Moves bytes to and from a calculator through the one USB port object it owns. Sending opens the
 * port if needed, while reading needs it open already and otherwise yields nothing. A read first
 * sets its wait on the port, shortened to what the cut-off leaves.
 */
#include "link/direct/DirectLink.h"

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "link/direct/CalculatorLibrary.h"
#include "protocol/Patience.h"

namespace lumigrab {

namespace {

// As long as a byte cable looks for a transfer's first byte.
constexpr std::chrono::milliseconds kStartLook{100};

// Only an exchange uses the caller's own time; the other two kinds have fixed waits and ignore
// within.
std::chrono::milliseconds WaitOf(const ByteWait& wait) {
  switch (wait.what) {
    case ByteWait::For::kTransferStart: return kStartLook;
    case ByteWait::For::kNextByte: return kCalculatorPatience;
    case ByteWait::For::kExchange: break;
  }
  return wait.within;
}

}  // namespace

DirectLink::DirectLink(std::unique_ptr<UsbCalculatorPort> port) : port_(std::move(port)) {}

bool DirectLink::WaitWhileIdle(std::chrono::milliseconds limit, const CutOff& cutOff) {
  if (!IsOpen()) return false;
  std::this_thread::sleep_for(cutOff.Within(limit));
  return true;
}

int DirectLink::Receive(const ByteWait& wait, const CutOff& cutOff) {
  uint8_t byte = 0;
  return ReceiveBlock(std::span<uint8_t>(&byte, 1), wait, cutOff) == 1 ? byte : -1;
}

size_t DirectLink::ReceiveBlock(std::span<uint8_t> bytes, const ByteWait& wait, const CutOff& cutOff) {
  // Rounded up, so 0.4 ms left becomes 1 ms and not 0, which the next line turns away.
  const auto allowed = std::chrono::ceil<std::chrono::milliseconds>(cutOff.Within(WaitOf(wait)));
  if (bytes.empty() || cutOff.Reached() || allowed.count() <= 0 || !port_->IsOpen()) return 0;
  port_->SetTransferWait(allowed);
  // A failing code counts as 0 bytes, so the caller gets a whole block or nothing.
  return port_->ReceiveTransfer(bytes.data(), bytes.size()) == 0 ? bytes.size() : 0;
}

std::string DirectLink::Name() const {
  const UsbCalculatorRow* row = port_->Calculator();
  return std::string(row ? row->name : "Calculator") + " (USB)";
}

std::string DirectLink::Describe() const {
  const UsbCalculatorRow* row = port_->Calculator();
  return std::string("the ") + (row ? row->name : "calculator") + " on USB";
}

std::string DirectLink::Send(const std::vector<uint8_t>& bytes, const CutOff& cutOff) {
  if (cutOff.Reached()) return "the transfer was cut off";
  const std::string problem = port_->Open();
  if (!problem.empty()) return problem;
  const int code = port_->SendTransfer(bytes);
  if (code == 0) return {};
  // Asked before the library's words are used, so a calculator that has gone is named as the
  // cause.
  const std::string gone = port_->GoneProblem();
  return gone.empty() ? "the USB transfer failed: " + LibraryMessage(code) : gone;
}

}  // namespace lumigrab
