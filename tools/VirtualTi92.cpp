/*
 * Plays the calculator's side of a virtual cable: it sends one picture as often as asked and
 * listens for the PC's screen requests in between. PlannedTransfer makes the bytes of each send,
 * CableDevice puts them on the lines, and the listener and responder work while Rest runs, so not
 * before the first picture or after the last. The stop flag goes to both the send and the rest,
 * and either one then ends the run as interrupted.
 */
#include "tools/VirtualTi92.h"

#include <chrono>
#include <string>
#include <thread>

#include "device/CableDevice.h"
#include "device/CableListener.h"
#include "device/LayerEncoding.h"
#include "device/ScreenResponder.h"

namespace {

// Rests until the interval has passed, answering the PC's screen requests
// meanwhile; false when stop came first.
bool Rest(double seconds, CableListener& listener, const std::atomic<bool>& stop) {
  using Clock = CableListener::Clock;
  // Fractional seconds do not convert to the clock's ticks by themselves, hence the cast: 0.25
  // becomes 250 ms in ticks.
  const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(seconds));
  // The flag is read again because stop may be set just as the listening ends quietly; the run
  // would otherwise go on to the next picture.
  return listener.ListenUntil(until, stop) == CableListener::Outcome::kQuiet && !stop.load();
}

// Says what became of the screen requests since the last report.
void ReportRequests(const ScreenResponder& responder, const CableListener& listener,
                    int& reportedScreens, int& reportedTimeOuts, std::ostream& out) {
  const int screens = responder.ScreensSent();
  // Both counts are totals since the start, so a rest that adds no screen prints nothing: 2 after
  // one rest and 2 after the next give one line.
  if (screens != reportedScreens) {
    out << "Screen requests: " << responder.ScreensAcknowledged() << " answered, " << screens
        << " screens sent in all (resends after a bad checksum included)\n";
    reportedScreens = screens;
  }
  if (listener.TimeOuts() != reportedTimeOuts) {
    out << "Screen requests: " << listener.TimeOuts()
        << " given up because the PC stopped in the middle\n";
    reportedTimeOuts = listener.TimeOuts();
  }
  out << std::flush;
}

std::string LayersText(int layers) {
  return std::to_string(layers) + (layers == 1 ? " layer" : " layers");
}

}  // namespace

std::vector<uint8_t> PlannedTransfer(const Picture& screen, const VirtualTi92Options& options,
                                     int index) {
  std::vector<uint8_t> transfer = EncodeTransfer(screen, options.layers);
  if (index != 0) return transfer;
  // The header overwrites the first bytes in place, so the length stays, and the transfer must be
  // at least as long as the header. The cut comes after it: a stopAfter of 1 still sends the
  // header's first byte.
  if (options.header) std::copy(options.header->begin(), options.header->end(), transfer.begin());
  if (options.stopAfter && *options.stopAfter < transfer.size()) transfer.resize(*options.stopAfter);
  return transfer;
}

int RunVirtualTi92(const VirtualTi92Options& options, const Picture& screen, VirtualCable& cable,
                   std::ostream& out, const std::atomic<bool>& stop) {
  CableDevice device(cable);
  // Between its pictures the calculator answers screen requests with the
  // picture it sends, reduced to one layer.
  ScreenResponder responder;
  responder.SetScreen(screen);
  if (options.badChecksumOnce) responder.FailChecksumOnce();
  CableListener listener(cable, responder);
  int reportedScreens = 0;
  int reportedTimeOuts = 0;
  bool timedOut = false;
  for (int index = 0; index < options.count; ++index) {
    if (index > 0) {
      const bool rested = Rest(options.intervalSeconds, listener, stop);
      // Reported before the stop is looked at, so that requests answered in a rest cut short are
      // still told.
      ReportRequests(responder, listener, reportedScreens, reportedTimeOuts, out);
      if (!rested) {
        out << "Interrupted before picture " << index + 1 << " of " << options.count << "\n";
        return kDeviceInterrupted;
      }
    }
    const std::vector<uint8_t> transfer = PlannedTransfer(screen, options, index);
    const std::string name =
        "Picture " + std::to_string(index + 1) + " of " + std::to_string(options.count);
    out << name << ": sending " << LayersText(options.layers) << ", " << transfer.size()
        << " bytes\n" << std::flush;

    const CableDevice::Result result = device.Send(transfer, stop);
    switch (result.outcome) {
      case CableDevice::Outcome::kSent:
        out << name << ": sent\n";
        break;
      case CableDevice::Outcome::kTimedOut:
        // A time-out does not end the run; it is kept for the exit status even when later pictures
        // get through.
        timedOut = true;
        out << name << ": time-out after " << result.bytesSent << " of " << transfer.size()
            << " bytes: the PC did not answer within "
            << CableDevice::kTransitionTimeout.count() / 1000.0 << " s; back to idle\n";
        break;
      case CableDevice::Outcome::kStopped:
        out << name << ": interrupted after " << result.bytesSent << " bytes\n";
        return kDeviceInterrupted;
    }
    out << std::flush;
  }
  return timedOut ? kDeviceTimedOut : kDeviceDone;
}
