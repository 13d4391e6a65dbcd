#include "exchange/usb/UsbPortRequest.h"

#include <string_view>
#include <vector>

#include "link/direct/CalculatorLibrary.h"

namespace lumigrab {

namespace {

// The USB calculators' names joined for a text ("TI-84 Plus, ... or
// TI-Nspire"), each --model name once.
std::string UsbCalculatorNames() {
  std::vector<std::string> names;
  for (size_t i = 0; i < kUsbCalculatorRows.size(); ++i)
    if (i == 0 || std::string_view(kUsbCalculatorRows[i - 1].option) != kUsbCalculatorRows[i].option)
      names.push_back(kUsbCalculatorRows[i].name);
  std::string text;
  for (size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
  return text;
}

const char* FormatName(PixelFormat format) {
  switch (format) {
    case PixelFormat::kMono1: return "one bit a pixel";
    case PixelFormat::kGrey4: return "16 grey levels";
    case PixelFormat::kRgb565: return "16-bit colour";
  }
  return "";
}

std::string ScreenKind(int width, int height, PixelFormat format) {
  return std::to_string(width) + " x " + std::to_string(height) + " in " + FormatName(format);
}

// What the user is told when receiving failed with code.
std::string FetchProblem(UsbCalculatorPort& port, int code) {
  const UsbCalculatorRow* row = port.Calculator();
  const std::string name = row ? row->name : "calculator";
  const bool nspire = row && row->protocol == UsbProtocol::kNspire;
  // A calculator pulled out fails its transfers: say that, and start afresh.
  if (std::string gone = port.GoneProblem(); !gone.empty()) return gone;
  switch (code) {
    case kReadTimeOut:
    case kWriteTimeOut:
      if (nspire)
        return "the " + name + " did not answer (is it on? A TI-Nspire CX with a newer operating system answers "
               "in a protocol Lumigrab does not speak; take its screen with TI's own software then)";
      return "the " + name + " did not answer (is it on, and not busy with another transfer?)";
    case kReadError:
    case kWriteError:
      port.Close();
      return "the USB transfer to the " + name + " failed";
    case kAborted:
      return "the request to the " + name + " was cut off before its screen came whole";
    case kInvalidPacket:
      return "the " + name + "'s answer was not a screen";
    case kUnsupported:
    case kInvalidScreenshot:
      return "the " + name + " sent a screen of a size or kind the calculator library does not know for it";
    default:
      break;
  }
  if (code == kCalculatorError) return "the " + name + " refused the screen request";
  if (code > kCalculatorError && code < kCalculatorError + 50)
    return "the " + name + " refused the screen request (its error " + std::to_string(code - kCalculatorError) + ")";
  return LibraryOpenProblem(code, LibraryMessage(code), {});
}

// The screen received, checked against the row of the calculator there.
std::string ReceiveScreen(UsbCalculatorPort& port, std::chrono::milliseconds wait, Screen& screen,
                          const CutOff& cutOff, const UsbScreenReceiver& receive) {
  if (const std::string problem = port.Open(); !problem.empty()) return problem;
  // A transfer the library runs whole still ends by the caller's deadline.
  port.SetTransferWait(std::chrono::ceil<std::chrono::milliseconds>(cutOff.Within(wait)));
  Screen received;
  const int code = receive(port, received, wait, cutOff);
  if (code != 0) {
    // What the calculator still sends of a failed answer is not the next
    // one's start; a stop is not held up by it.
    if (code != kAborted) port.DropLeftOver();
    return FetchProblem(port, code);
  }
  const UsbCalculatorRow& now = *port.Calculator();
  if (received.width != now.width || received.height != now.height || received.format != now.format)
    return std::string("the ") + now.name + "'s screen came as " +
           ScreenKind(received.width, received.height, received.format) + ", not the " +
           ScreenKind(now.width, now.height, now.format) + " it has";
  screen = std::move(received);
  return {};
}

}  // namespace

std::string RequestUsbScreen(Link& link, CalculatorModel asked, std::chrono::milliseconds wait, Screen& screen,
                             AnsweringModel& answered, const CutOff& cutOff, const UsbScreenReceiver& receive) {
  UsbCalculatorPort* port = link.CalculatorPort();
  if (!port) return "the link is not a calculator's own USB port";
  // The models of the link table and the USB rows meet by their --model name.
  const CalculatorRow& named = CalculatorRowOf(asked);
  if (asked != CalculatorModel::kAuto && !AnyUsbCalculatorNamedBy(named.option))
    return std::string("the ") + named.name + " has no USB port of its own; only the " + UsbCalculatorNames() +
           " have one. Use --model auto with --cable directlink, or a link cable for the " + named.name;
  if (const std::string problem = port->Open(); !problem.empty()) return problem;
  const UsbCalculatorRow& there = *port->Calculator();
  if (asked != CalculatorModel::kAuto && !UsbCalculatorNamedBy(there, named.option))
    return std::string("the calculator on USB is a ") + there.name + ", not a " + named.name +
           "; use --model auto or --model " + there.option;
  if (cutOff.Reached()) return "the request was cut off before the screen was asked for";
  const std::string fetched = ReceiveScreen(*port, wait, screen, cutOff, receive);
  if (!fetched.empty()) return fetched;
  // The model that answered, where the link table has it.
  const CalculatorRow* row = CalculatorNamed(port->Calculator() ? port->Calculator()->option : there.option);
  answered = {row ? row->model : CalculatorModel::kAuto, true};
  return {};
}

}  // namespace lumigrab
