#include "tools/virtual_calculator/VirtualCalculator.h"

#include <chrono>
#include <string>
#include <thread>

#include "calculator/CalculatorLoop.h"
#include "calculator/ScreenResponder.h"
#include "image/LayerEncoding.h"
#include "tools/common/WaitTime.h"

namespace lumigrab {

namespace {

constexpr double kAfterHeldLines = 2;  // seconds
constexpr double kListenReport = 2;  // seconds

// Sleeps until the time has passed, waking often enough to notice stop.
// Deaf meanwhile: for waiting out a byte the PC may still be in the middle of.
bool Sleep(double seconds, const std::atomic<bool>& stop) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + WaitDuration(seconds);
  while (Clock::now() < until) {
    if (stop.load()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !stop.load();
}

// Rests until the interval has passed, answering the PC's screen requests
// meanwhile.
CalculatorLoop::Outcome Rest(double seconds, CalculatorLoop& calculator,
                             ScreenResponder& responder, const std::atomic<bool>& stop) {
  using Clock = CalculatorLoop::Clock;
  const auto until = Clock::now() + WaitDuration(seconds);
  return calculator.ListenUntil(until, responder, stop);
}

// Says what became of the screen requests since the last report.
void ReportRequests(const ScreenResponder& responder, const CalculatorLoop& calculator,
                    int& reportedScreens, int& reportedTimeOuts, std::ostream& out) {
  const int screens = responder.ScreensSent();
  if (screens != reportedScreens) {
    out << "Screen requests: " << responder.ScreensAcknowledged() << " answered, " << screens
        << " screens sent in all (resends after a bad checksum included)\n";
    reportedScreens = screens;
  }
  if (calculator.TimeOuts() != reportedTimeOuts) {
    out << "Screen requests: " << calculator.TimeOuts()
        << " given up because the PC stopped in the middle\n";
    reportedTimeOuts = calculator.TimeOuts();
  }
  out << std::flush;
}

// Answers screen requests and sends nothing of its own until stopped.
int Listen(CalculatorLoop& calculator, ScreenResponder& responder, VirtualCable& cable,
           std::ostream& out, std::ostream& problems, const std::atomic<bool>& stop) {
  out << "Listening for screen requests as a " << CalculatorRowOf(responder.Model()).name << "\n"
      << std::flush;
  int reportedScreens = 0;
  int reportedTimeOuts = 0;
  for (;;) {
    // Back now and then to report the requests answered meanwhile.
    const CalculatorLoop::Outcome outcome = Rest(kListenReport, calculator, responder, stop);
    ReportRequests(responder, calculator, reportedScreens, reportedTimeOuts, out);
    if (outcome == CalculatorLoop::Outcome::kStopped || stop.load()) return kCalculatorDone;
    if (outcome == CalculatorLoop::Outcome::kCableLost) {
      problems << "virtual-ti92: " << cable.LostText() << "\n";
      return kCalculatorFailed;
    }
  }
}

std::string LayersText(int layers) {
  return std::to_string(layers) + (layers == 1 ? " layer" : " layers");
}

}  // namespace

std::vector<uint8_t> PlannedTransfer(const Picture& screen, const VirtualCalculatorOptions& options,
                                     int index) {
  std::vector<uint8_t> transfer = EncodeTransfer(screen, options.layers);
  if (index != 0) return transfer;
  if (options.header) std::copy(options.header->begin(), options.header->end(), transfer.begin());
  if (options.stopAfter && *options.stopAfter < transfer.size()) transfer.resize(*options.stopAfter);
  return transfer;
}

int RunVirtualCalculator(const VirtualCalculatorOptions& options, const Picture& screen,
                         VirtualCable& cable, std::ostream& out, std::ostream& problems,
                         const std::atomic<bool>& stop) {
  CalculatorLoop calculator(cable);
  // Between its pictures the calculator answers screen requests with the
  // picture it sends, reduced to one layer.
  ScreenResponder responder(options.model, options.anyAddress ? ScreenResponder::Addressing::kAny
                                                              : ScreenResponder::Addressing::kOwnOnly);
  responder.SetScreen(screen);
  if (options.badChecksumOnce) responder.FailChecksumOnce();
  int reportedScreens = 0;
  int reportedTimeOuts = 0;
  bool timedOut = false;
  // A PC may have been answering the line a killed calculator left held, in
  // the middle of a byte; sending at once would shift every bit by one. Give
  // its byte time to run out first.
  if (cable.LetGoOfHeldLines() && !Sleep(kAfterHeldLines, stop)) {
    out << "Interrupted before picture 1 of " << options.count << "\n";
    return kCalculatorInterrupted;
  }
  if (options.listen) return Listen(calculator, responder, cable, out, problems, stop);
  for (int index = 0; index < options.count; ++index) {
    if (index > 0) {
      const CalculatorLoop::Outcome rest = Rest(options.intervalSeconds, calculator, responder, stop);
      ReportRequests(responder, calculator, reportedScreens, reportedTimeOuts, out);
      if (rest == CalculatorLoop::Outcome::kStopped || stop.load()) {
        out << "Interrupted before picture " << index + 1 << " of " << options.count << "\n";
        return kCalculatorInterrupted;
      }
      if (rest == CalculatorLoop::Outcome::kCableLost) {
        problems << "virtual-ti92: " << cable.LostText() << "\n";
        return kCalculatorFailed;
      }
    }
    const std::vector<uint8_t> transfer = PlannedTransfer(screen, options, index);
    const std::string name =
        "Picture " + std::to_string(index + 1) + " of " + std::to_string(options.count);
    out << name << ": sending " << LayersText(options.layers) << ", " << transfer.size()
        << " bytes\n" << std::flush;

    const CalculatorLoop::Result result = calculator.Send(transfer, stop);
    switch (result.outcome) {
      case CalculatorLoop::Outcome::kSent:
      case CalculatorLoop::Outcome::kQuiet:  // not from Send
        out << name << ": sent\n";
        break;
      case CalculatorLoop::Outcome::kTimedOut:
        timedOut = true;
        out << name << ": time-out after " << result.bytesSent << " of " << transfer.size()
            << " bytes: the PC did not answer within "
            << result.timeout.count() / 1000.0 << " s; back to idle\n";
        // A PC that has ended (its --wait ran out, say) answers nothing any
        // more: said apart, so that the time-outs after it are not taken for
        // a PC that stopped answering while it ran.
        if (!cable.OtherEndAttached()) out << name << ": no PC is attached to the cable now\n";
        break;
      case CalculatorLoop::Outcome::kStopped:
        out << name << ": interrupted after " << result.bytesSent << " bytes\n";
        return kCalculatorInterrupted;
      case CalculatorLoop::Outcome::kCableLost:
        out << name << ": stopped after " << result.bytesSent << " bytes\n" << std::flush;
        problems << "virtual-ti92: " << cable.LostText() << "\n";
        return kCalculatorFailed;
    }
    out << std::flush;
  }
  return timedOut ? kCalculatorTimedOut : kCalculatorDone;
}

}  // namespace lumigrab
